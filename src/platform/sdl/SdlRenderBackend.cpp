/*
 * Turns quads, sprites and text into SDL draw calls. Axis-aligned shapes go out as rectangle fills
 * and copies, others as triangles through SDL_RenderGeometry. Sprites and text arrive as bitmaps
 * from pictures_, become textures on first use in TextureOf and are placed by DrawTextureInQuad;
 * rounded fills use white masks kept per radius. Cached textures carry their colour modulation
 * from one draw to the next, so a drawing path sets it before using one.
 */
#include "platform/sdl/SdlRenderBackend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/paint/Painter.h"
#include "platform/paint/Quads.h"
#include "platform/sdl/Sdl.h"

namespace quarrow {

void SdlTextureDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

namespace {

using quads::AxisAligned;
using quads::Length;
using quads::PixelBox;
using quads::QuadPoint;

// Larger corners are drawn from a mask of this radius, scaled.
constexpr int kMaxMaskRadius = 256;

SDL_Color ToSdl(Color color) {
  const Rgba c = quads::ToRgba(color);
  return {c.r, c.g, c.b, c.a};
}

// A texture of picture (with alpha), blended and filtered linearly or not; null when it
// cannot be made.
SdlTexturePtr MakeTexture(SDL_Renderer* renderer, const Bitmap& picture, bool linear) {
  // The surface wraps the picture's own pixels, so the picture must stay alive until the texture
  // has been made from it. The stride counts pixels and SDL wants bytes, hence the factor 4.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(picture.Row(0)), picture.width(), picture.height(),
                                         32, picture.stride() * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) {
    return nullptr;
  }
  SdlTexturePtr texture(SDL_CreateTextureFromSurface(renderer, surface));
  SDL_FreeSurface(surface);
  if (texture) {
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  return texture;
}

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, std::string assetsDir)
    : renderer_(renderer), pictures_(std::move(assetsDir)) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// The deleters call SDL_DestroyTexture, so the renderer must still exist at this point.
SdlRenderBackend::~SdlRenderBackend() { ClearCaches(); }

void SdlRenderBackend::ClearCaches() {
  textTextures_.Clear();
  spriteTextures_.Clear();
  masks_.Clear();
  pictures_.Clear();
}

std::size_t SdlRenderBackend::CachedTextureCount() const {
  return textTextures_.size() + spriteTextures_.size() + masks_.size();
}

// Asked again for each draw, so the y flip follows an output that changes size.
int SdlRenderBackend::OutputHeight() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlRenderBackend::Clear(Color color) {
  const SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
}

SDL_Texture* SdlRenderBackend::TextureOf(LruCache<std::string, SdlTexturePtr>& cache, const std::string& key,
                                         const Bitmap& picture, bool linear) {
  // A hit ignores picture and linear, so the key alone must identify the pixels. The cache keeps
  // ownership: use the returned pointer before a later insert can evict it. A failure is not
  // stored, so the next call tries again.
  if (SdlTexturePtr* found = cache.Find(key)) {
    return found->get();
  }
  SdlTexturePtr texture = MakeTexture(renderer_, picture, linear);
  if (!texture) {
    return nullptr;
  }
  return cache.Insert(key, std::move(texture)).get();
}

// The mask is a square of twice the radius with its corners rounded by that radius, which leaves a
// disc. It is white, so tinting gives any colour and one mask per radius is enough.
SDL_Texture* SdlRenderBackend::RoundedMask(int radius) {
  if (SdlTexturePtr* found = masks_.Find(radius)) {
    return found->get();
  }
  const int side = 2 * radius;
  Bitmap mask = Bitmap::Filled(side, side, true, 0xFFFFFFFFU);
  if (mask.empty()) {
    return nullptr;
  }
  Painter::RoundCorners(mask, static_cast<float>(radius));
  SdlTexturePtr texture = MakeTexture(renderer_, mask, true);
  if (!texture) {
    return nullptr;
  }
  return masks_.Insert(radius, std::move(texture)).get();
}

void SdlRenderBackend::FillRects(const SDL_Rect* rects, int count, Color color) {
  const SDL_Color c = ToSdl(color);
  // An opaque fill needs no blending.
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  for (int i = 0; i < count; ++i) {
    // Bands between rounded corners can come out empty, and are skipped here.
    if (rects[i].w > 0 && rects[i].h > 0) {
      SDL_RenderFillRect(renderer_, &rects[i]);
    }
  }
  // SDL_RenderGeometry without a texture blends by this mode, so FillQuad's translucent triangles
  // rely on it being put back.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Corners run bottom-left, top-left, top-right, bottom-right, so w is measured along the bottom
// edge and h along the left one.
void SdlRenderBackend::FillQuad(const Vector2 corners[4], Color color, float cornerRadius) {
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  if (quads::DrawsNothing(corners, w, h, color.a)) {
    return;
  }
  const auto flip = static_cast<float>(OutputHeight());
  const SDL_Color c = ToSdl(color);
  // Opposite corners may at most meet: a 40 by 10 quad asking for radius 8 gets 5. Below half a
  // pixel the quad counts as square.
  const float r = std::min(cornerRadius, std::min(w, h) / 2);
  const bool rounded = r >= 0.5F;
  const std::optional<PixelBox> box = AxisAligned(corners, flip);

  if (box) {
    if (!rounded) {
      const IntRect rect = box->Rect();
      const SDL_Rect sdlRect{rect.x, rect.y, rect.w, rect.h};
      FillRects(&sdlRect, 1, color);
      return;
    }
    // Whole-pixel patches that neither overlap nor leave gaps. The straight sides are
    // opaque, so only the corners come from a mask (of their own size, copied unscaled)
    // and the rest is three plain fills.
    const int cw = std::clamp(static_cast<int>(std::lround(r)), 1, std::max(1, (box->x1 - box->x0) / 2));
    // Half the box is the limit, so top and bottom corners cannot cross: 9 rows with r = 4.5 round
    // to 5, are cut to 4, and split into 4, 1 and 4.
    const int ch = std::clamp(static_cast<int>(std::lround(r)), 1, std::max(1, (box->y1 - box->y0) / 2));
    const std::array<int, 4> xs{box->x0, box->x0 + cw, box->x1 - cw, box->x1};
    const std::array<int, 4> ys{box->y0, box->y0 + ch, box->y1 - ch, box->y1};
    // The mask is sized by the corner width and capped; a corner 300 pixels wide takes a quadrant
    // of 256, stretched by the copy.
    const int side = std::min(cw, kMaxMaskRadius);
    if (SDL_Texture* mask = RoundedMask(side)) {
      SDL_SetTextureColorMod(mask, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(mask, c.a);
      for (std::size_t j : {0U, 2U}) {
        for (std::size_t i : {0U, 2U}) {
          // The mask is two quadrants across and down, so index 2 starts at side and takes the
          // right or bottom one.
          const SDL_Rect src{i == 0 ? 0 : side, j == 0 ? 0 : side, side, side};
          const SDL_Rect dst{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
          SDL_RenderCopy(renderer_, mask, &src, &dst);
        }
      }
    }
    // The top and bottom bands lie between the corners and the middle one spans the full width, so
    // no pixel of a translucent fill is blended twice.
    const std::array<SDL_Rect, 3> bands{SDL_Rect{xs[1], ys[0], xs[2] - xs[1], ys[1] - ys[0]},
                                        SDL_Rect{xs[0], ys[1], xs[3] - xs[0], ys[2] - ys[1]},
                                        SDL_Rect{xs[1], ys[2], xs[2] - xs[1], ys[3] - ys[2]}};
    FillRects(bands.data(), 3, color);
    return;
  }

  SDL_Texture* mask = rounded ? RoundedMask(std::clamp(static_cast<int>(std::lround(r)), 1, kMaxMaskRadius)) : nullptr;
  // Also taken when the mask could not be made: the quad then appears with square corners.
  if (mask == nullptr) {
    auto vertex = [&](float s, float t) {
      // s runs along the bottom edge and t up the left one. Subtracting from the output height
      // turns y over: at height 600, y = 100 becomes 500.
      const Vector2 p = QuadPoint(corners, s, t);
      return SDL_Vertex{{p.x, flip - p.y}, c, {0, 0}};
    };
    const std::array<SDL_Vertex, 4> v{vertex(0, 0), vertex(0, 1), vertex(1, 1), vertex(1, 0)};
    const std::array<int, 6> idx{0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v.data(), 4, idx.data(), 6);
    return;
  }
  // Nine patches of one mask: the corners take its quadrants, the sides and the middle its
  // opaque centre lines.
  auto vertex = [&](float s, float t, float u, float v) {
    const Vector2 p = QuadPoint(corners, s, t);
    return SDL_Vertex{{p.x, flip - p.y}, c, {u, v}};
  };
  // Colour travels in the vertices here, so a tint left on the shared mask by an earlier copy is
  // set back to white.
  SDL_SetTextureColorMod(mask, 255, 255, 255);
  SDL_SetTextureAlphaMod(mask, 255);
  // The cuts lie r pixels from each end, as fractions of the side: w = 100 and r = 10 give 0, 0.1,
  // 0.9 and 1.
  const std::array<float, 4> s{0, r / w, 1 - r / w, 1};
  const std::array<float, 4> t{0, r / h, 1 - r / h, 1};
  // Both inner cuts sample the centre of the mask, so stretching the sides and the middle never
  // stretches the curve.
  const std::array<float, 4> uv{0, 0.5F, 0.5F, 1};
  std::array<SDL_Vertex, 16> v{};
  for (std::size_t j = 0; j < 4; ++j) {
    for (std::size_t i = 0; i < 4; ++i) {
      v[j * 4 + i] = vertex(s[i], t[j], uv[i], uv[j]);
    }
  }
  std::array<int, 54> idx{};
  std::size_t n = 0;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const int a = j * 4 + i;
      // a is the cell's first vertex, a + 1 the next column and a + 4 the next row. Cell j = 1, i
      // = 2 has a = 6 and gives triangles 6, 7, 11 and 6, 11, 10.
      for (int k : {a, a + 1, a + 5, a, a + 5, a + 4}) {
        idx[n++] = k;
      }
    }
  }
  SDL_RenderGeometry(renderer_, mask, v.data(), 16, idx.data(), 54);
}

void SdlRenderBackend::DrawTextureInQuad(SDL_Texture* texture, const Vector2 corners[4], float u0, float v0, float u1,
                                         float v1, Color color) {
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  const auto flip = static_cast<float>(OutputHeight());
  const SDL_Color c = ToSdl(color);
  Vector2 sub[4];
  quads::SubQuad(corners, w, h, u0, v0, u1, v1, sub);
  const std::optional<PixelBox> box = AxisAligned(sub, flip);
  // TextureOf hands on null when a texture cannot be made; the picture is then left out.
  if (texture == nullptr) {
    return;
  }
  if (box) {
    const IntRect rect = box->Rect();
    const SDL_Rect dst{rect.x, rect.y, rect.w, rect.h};
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    // A destination rectangle has no direction, so a mirrored quad needs its flips passed
    // separately.
    const int mirror = (box->mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (box->mirrorY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyEx(renderer_, texture, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(mirror));
    return;
  }
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  auto vertex = [&](Vector2 p, float tu, float tv) { return SDL_Vertex{{p.x, flip - p.y}, c, {tu, tv}}; };
  // Texture rows run top-down; the quad's v runs bottom-up.
  const std::array<SDL_Vertex, 4> v{vertex(sub[0], 0, 1), vertex(sub[1], 0, 0), vertex(sub[2], 1, 0),
                                    vertex(sub[3], 1, 1)};
  const std::array<int, 6> idx{0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, texture, v.data(), 4, idx.data(), 6);
}

void SdlRenderBackend::DrawSprite(const Vector2 corners[4], const std::string& sprite, Color tint, float cornerRadius) {
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  if (quads::DrawsNothing(corners, w, h, tint.a)) {
    return;
  }
  const Bitmap* picture = pictures_.Sprite(sprite);
  if (picture == nullptr) {
    // A sprite that cannot be had shows as a grey quad with the tint's opacity and the same
    // rounding.
    FillQuad(corners, Color{0.6F, 0.6F, 0.6F, tint.a}, cornerRadius);
    return;
  }
  std::string key = sprite;
  const float r = std::min(cornerRadius, std::min(w, h) / 2);
  if (r >= 0.5F) {
    // The radius is converted from screen pixels to the picture's own: 256 texels drawn 64 pixels
    // wide turn r = 8 into 32.
    const int texelRadius = std::max(1, static_cast<int>(std::lround(r * static_cast<float>(picture->width()) / w)));
    key += '\x1f' + std::to_string(texelRadius);
    // Rounding is done only when the texture is not cached yet. On a hit picture stays the
    // unrounded one, which TextureOf does not look at.
    if (spriteTextures_.Find(key) == nullptr) {
      if (const Bitmap* rounded = pictures_.RoundedSprite(sprite, *picture, texelRadius)) {
        picture = rounded;
      } else {
        // Without a rounded copy the plain key is used, so square corners are never cached under
        // the rounded key.
        key = sprite;
      }
    }
  }
  DrawTextureInQuad(TextureOf(spriteTextures_, key, *picture, true), corners, 0, 0, w, h, tint);
}

void SdlRenderBackend::DrawText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) {
  const std::optional<Pictures::TextPlacement> placed = pictures_.PlaceText(corners, text, style, color);
  if (!placed) {
    return;
  }
  const Pictures::Text& entry = *placed->entry;
  // Text is sampled without linear filtering, so neighbouring glyph pixels are not mixed.
  DrawTextureInQuad(TextureOf(textTextures_, entry.key, entry.pixels, false), corners, placed->u0, placed->v0,
                    placed->u1, placed->v1, color);
}

}  // namespace quarrow
