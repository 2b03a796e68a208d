#include "platform/sdl/SdlRenderBackend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/Log.h"
#include "platform/paint/PngFile.h"
#include "platform/sdl/Sdl.h"

namespace quarrow {

void SdlTextureDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
void SdlSurfaceDeleter::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
void SdlRenderBackend::FontDeleter::operator()(_TTF_Font* font) const { TTF_CloseFont(font); }

namespace {

// Larger corners are drawn from a mask of this radius, scaled.
constexpr int kMaxMaskRadius = 256;
constexpr int kMaxFontPixels = 512;
// Shorter quad sides are invisible; drawing them would divide by almost zero.
constexpr float kMinSide = 0.01F;
// Quads with a corner farther out (or not a number) are not drawn: the software rasteriser
// overflows on them, and no screen is large enough to show one whole.
constexpr float kMaxCoordinate = 32768;

bool OutOfRasterRange(const quarrow::Vector2 corners[4]) {
  for (int i = 0; i < 4; ++i) {
    if (!(std::fabs(corners[i].x) <= kMaxCoordinate && std::fabs(corners[i].y) <= kMaxCoordinate)) {
      return true;
    }
  }
  return false;
}

Uint8 ToByte(float channel) { return static_cast<Uint8>(std::lround(Mathf::Clamp01(channel) * 255.0F)); }

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

float Length(Vector2 v) { return std::hypot(v.x, v.y); }

// The point at fractions (s, t) of the quad along its bottom and left edges.
Vector2 QuadPoint(const Vector2 c[4], float s, float t) {
  const Vector2 bottom = c[0] + (c[3] - c[0]) * s;
  const Vector2 top = c[1] + (c[2] - c[1]) * s;
  return bottom + (top - bottom) * t;
}

// A quad whose sides run along the pixel axes, as whole output pixels (y down).
struct PixelBox {
  int x0, y0, x1, y1;  // left, top, right, bottom edges
  bool mirrorX, mirrorY;
  [[nodiscard]] SDL_Rect Rect() const { return {x0, y0, x1 - x0, y1 - y0}; }
};

// Axis-aligned quads take the renderer's rectangle paths: exact texel mapping on every
// renderer (the software one's triangles stretch textures by a texel) and far cheaper.
std::optional<PixelBox> AxisAligned(const Vector2 c[4], float flipY) {
  constexpr float kTolerance = 0.01F;
  const bool upright = std::abs(c[0].x - c[1].x) < kTolerance && std::abs(c[3].x - c[2].x) < kTolerance &&
                       std::abs(c[0].y - c[3].y) < kTolerance && std::abs(c[1].y - c[2].y) < kTolerance;
  if (!upright) {
    return std::nullopt;
  }
  PixelBox box{};
  box.x0 = static_cast<int>(std::lround(std::min(c[0].x, c[3].x)));
  box.x1 = static_cast<int>(std::lround(std::max(c[0].x, c[3].x)));
  box.y0 = static_cast<int>(std::lround(flipY - std::max(c[0].y, c[1].y)));
  box.y1 = static_cast<int>(std::lround(flipY - std::min(c[0].y, c[1].y)));
  box.mirrorX = c[3].x < c[0].x;
  box.mirrorY = c[1].y < c[0].y;
  return box;
}

// The font file mapped once for the process (every backend's faces read from the same
// pages): FreeType reads glyphs in many small pieces, each a seek and a read of the file
// otherwise, and mapped, only the pages it reads are brought in. Empty when it cannot be
// mapped; kept to the end of the process.
const MappedFile& FontFile(int face, const char* path) {
  static auto* files = new std::array<MappedFile, 2>();
  MappedFile& data = (*files)[static_cast<std::size_t>(face)];
  if (data.empty()) {
    data = MappedFile(path);
  }
  return data;
}

SdlTexturePtr MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface, bool linear) {
  SdlTexturePtr texture(SDL_CreateTextureFromSurface(renderer, surface));
  if (texture) {
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  return texture;
}

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, std::string assetsDir, SDL_Surface* target)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)), target_(target) {
  if (target != nullptr) {
    painter_.emplace(target);
  }
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) {
    Debug::LogError(std::string("cannot start the font renderer: ") + TTF_GetError());
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderBackend::~SdlRenderBackend() {
  ClearCaches();
  if (ttfReady_) {
    TTF_Quit();
  }
}

void SdlRenderBackend::ClearCaches() {
  texts_.Clear();
  sprites_.Clear();
  masks_.Clear();
  resized_.Clear();
  stretchedTexts_.Clear();
  for (FontPtr& font : fonts_) {
    font.reset();
  }
  sizedFonts_.Clear();
  onceSizes_.clear();
}

std::size_t SdlRenderBackend::CachedTextureCount() const {
  return texts_.size() + sprites_.size() + masks_.size() + resized_.size() + stretchedTexts_.size();
}

SurfacePainter* SdlRenderBackend::Painter() {
  if (!painter_) {
    return nullptr;
  }
  SDL_RenderFlush(renderer_);  // turned quads drawn before must land first
  return &*painter_;
}

int SdlRenderBackend::OutputHeight() const { return OutputRect().h; }

SDL_Rect SdlRenderBackend::OutputRect() const {
  SDL_Rect r{0, 0, 0, 0};
  SDL_GetRendererOutputSize(renderer_, &r.w, &r.h);
  return r;
}

void SdlRenderBackend::SettleClear(bool hidden) {
  if (!pendingClear_) {
    return;
  }
  const SDL_Color c = *pendingClear_;
  pendingClear_.reset();
  if (!hidden) {
    Painter()->Fill(OutputRect(), c);
  }
}

void SdlRenderBackend::Flush() {
  SettleClear(false);
  SDL_RenderFlush(renderer_);
  openedFace_ = false;
}

void SdlRenderBackend::Clear(Color color) {
  const SDL_Color c = ToSdl(color);
  if (painter_) {
    pendingClear_ = SDL_Color{c.r, c.g, c.b, 255};
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
}

SDL_Texture* SdlRenderBackend::RoundedMask(int radius) {
  if (SdlTexturePtr* found = masks_.Find(radius)) {
    return found->get();
  }
  const int side = 2 * radius;
  SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) {
    return nullptr;
  }
  SDL_FillRect(surface.get(), nullptr, 0xFFFFFFFFU);
  SurfacePainter::RoundCorners(surface.get(), static_cast<float>(radius));
  return masks_.Insert(radius, MakeTexture(renderer_, surface.get(), true)).get();
}

void SdlRenderBackend::FillRects(const SDL_Rect* rects, int count, Color color) {
  const SDL_Color c = ToSdl(color);
  if (SurfacePainter* painter = Painter()) {
    for (int i = 0; i < count; ++i) {
      painter->Fill(rects[i], c);
    }
    return;
  }
  // An opaque fill needs no blending, which the software renderer does per pixel.
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  for (int i = 0; i < count; ++i) {
    if (rects[i].w > 0 && rects[i].h > 0) {
      SDL_RenderFillRect(renderer_, &rects[i]);
    }
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderBackend::FillQuad(const Vector2 corners[4], Color color, float cornerRadius) {
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  if (w < kMinSide || h < kMinSide || color.a <= 0 || OutOfRasterRange(corners)) {
    return;
  }
  const auto flip = static_cast<float>(OutputHeight());
  const SDL_Color c = ToSdl(color);
  const float r = std::min(cornerRadius, std::min(w, h) / 2);
  const bool rounded = r >= 0.5F;
  const std::optional<PixelBox> box = AxisAligned(corners, flip);
  if (pendingClear_) {
    const SDL_Rect out = OutputRect();
    SettleClear(box && !rounded && c.a == 255 && box->x0 <= 0 && box->y0 <= 0 && box->x1 >= out.w && box->y1 >= out.h);
  }

  if (box) {
    if (!rounded) {
      const SDL_Rect rect = box->Rect();
      FillRects(&rect, 1, color);
      return;
    }
    if (SurfacePainter* painter = Painter()) {
      painter->FillRounded(box->Rect(), r, c);
      return;
    }
    // Whole-pixel patches that neither overlap nor leave gaps. The straight sides are
    // opaque, so only the corners come from a mask (of their own size, copied unscaled)
    // and the rest is three plain fills.
    const int cw = std::clamp(static_cast<int>(std::lround(r)), 1, std::max(1, (box->x1 - box->x0) / 2));
    const int ch = std::clamp(static_cast<int>(std::lround(r)), 1, std::max(1, (box->y1 - box->y0) / 2));
    const std::array<int, 4> xs{box->x0, box->x0 + cw, box->x1 - cw, box->x1};
    const std::array<int, 4> ys{box->y0, box->y0 + ch, box->y1 - ch, box->y1};
    const int side = std::min(cw, kMaxMaskRadius);
    if (SDL_Texture* mask = RoundedMask(side)) {
      SDL_SetTextureColorMod(mask, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(mask, c.a);
      for (std::size_t j : {0U, 2U}) {
        for (std::size_t i : {0U, 2U}) {
          const SDL_Rect src{i == 0 ? 0 : side, j == 0 ? 0 : side, side, side};
          const SDL_Rect dst{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
          SDL_RenderCopy(renderer_, mask, &src, &dst);
        }
      }
    }
    const std::array<SDL_Rect, 3> bands{SDL_Rect{xs[1], ys[0], xs[2] - xs[1], ys[1] - ys[0]},
                                        SDL_Rect{xs[0], ys[1], xs[3] - xs[0], ys[2] - ys[1]},
                                        SDL_Rect{xs[1], ys[2], xs[2] - xs[1], ys[3] - ys[2]}};
    FillRects(bands.data(), 3, color);
    return;
  }

  if (SurfacePainter* painter = Painter()) {
    std::array<SDL_FPoint, 4> q{};
    for (std::size_t i = 0; i < 4; ++i) {
      q[i] = {corners[i].x, flip - corners[i].y};
    }
    if (painter->FillTurned(q.data(), r, c)) {
      return;
    }
  }
  SDL_Texture* mask = rounded ? RoundedMask(std::clamp(static_cast<int>(std::lround(r)), 1, kMaxMaskRadius)) : nullptr;
  if (mask == nullptr) {
    auto vertex = [&](float s, float t) {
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
  SDL_SetTextureColorMod(mask, 255, 255, 255);
  SDL_SetTextureAlphaMod(mask, 255);
  const std::array<float, 4> s{0, r / w, 1 - r / w, 1};
  const std::array<float, 4> t{0, r / h, 1 - r / h, 1};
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
      for (int k : {a, a + 1, a + 5, a, a + 5, a + 4}) {
        idx[n++] = k;
      }
    }
  }
  SDL_RenderGeometry(renderer_, mask, v.data(), 16, idx.data(), 54);
}

void SdlRenderBackend::DrawTextureInQuad(SdlTexturePtr& lazyTexture, SDL_Surface* source, bool linear,
                                         const SDL_Surface* pixels, const Vector2 corners[4], float u0, float v0,
                                         float u1, float v1, Color color) {
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  const auto flip = static_cast<float>(OutputHeight());
  const SDL_Color c = ToSdl(color);
  const Vector2 sub[4] = {QuadPoint(corners, u0 / w, v0 / h), QuadPoint(corners, u0 / w, v1 / h),
                          QuadPoint(corners, u1 / w, v1 / h), QuadPoint(corners, u1 / w, v0 / h)};
  const std::optional<PixelBox> box = AxisAligned(sub, flip);
  if (box && pixels != nullptr) {
    if (SurfacePainter* painter = Painter()) {
      painter->Copy(*pixels, SDL_Rect{0, 0, pixels->w, pixels->h}, box->Rect(), c, box->mirrorX, box->mirrorY);
      return;
    }
  }
  if (!lazyTexture && source != nullptr) {
    lazyTexture = MakeTexture(renderer_, source, linear);
  }
  SDL_Texture* texture = lazyTexture.get();
  if (texture == nullptr) {
    return;
  }
  if (box) {
    const SDL_Rect dst = box->Rect();
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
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

const SdlRenderBackend::SpriteEntry* SdlRenderBackend::Sprite(const std::string& name) {
  if (SpriteEntry* found = sprites_.Find(name)) {
    return found;
  }
  if (missingSprites_.contains(name)) {
    return nullptr;
  }
  if (pictureSource_ != nullptr) {
    return SharedSprite(name);
  }
  const std::string path = assetsDir_ + "/Sprites/" + name + ".png";
  std::string error = "no name";
  SdlSurfacePtr pixels(name.empty() ? nullptr : LoadPng(path, error));
  const bool loaded = pixels != nullptr;
  const SpriteEntry* kept = loaded ? KeepSprite(name, std::move(pixels)) : nullptr;
  if (kept == nullptr) {
    missingSprites_.insert(name);
    Debug::LogWarning("missing sprite \"" + name + "\" (" + path + "): " + (loaded ? SDL_GetError() : error));
  }
  return kept;
}

const SdlRenderBackend::SpriteEntry* SdlRenderBackend::SharedSprite(const std::string& name) {
  const SpriteEntry* theirs = pictureSource_->Sprite(name);  // which warns when it is missing
  SdlSurfacePtr pixels(theirs != nullptr ? SDL_DuplicateSurface(theirs->pixels.get()) : nullptr);
  const SpriteEntry* kept = pixels ? KeepSprite(name, std::move(pixels)) : nullptr;
  if (kept == nullptr) {
    missingSprites_.insert(name);
  }
  return kept;
}

const SdlRenderBackend::SpriteEntry* SdlRenderBackend::KeepSprite(const std::string& name, SdlSurfacePtr pixels) {
  // The painter copies resized pictures; the renderer's texture is made when a turned
  // quad needs it.
  SdlTexturePtr texture = !painter_ ? MakeTexture(renderer_, pixels.get(), true) : nullptr;
  if (!painter_ && !texture) {
    return nullptr;
  }
  SpriteEntry entry;
  entry.width = pixels->w;
  entry.height = pixels->h;
  entry.pixels = std::move(pixels);
  entry.texture = std::move(texture);
  return &sprites_.Insert(name, std::move(entry));
}

const SdlRenderBackend::SpriteEntry* SdlRenderBackend::RoundedSprite(const std::string& name, const SpriteEntry& base,
                                                                     int texelRadius) {
  const std::string key = name + '\x1f' + std::to_string(texelRadius);
  if (SpriteEntry* found = sprites_.Find(key)) {
    return found;
  }
  SdlSurfacePtr pixels(SDL_DuplicateSurface(base.pixels.get()));
  if (!pixels) {
    return nullptr;
  }
  SurfacePainter::RoundCorners(pixels.get(), static_cast<float>(texelRadius));
  SpriteEntry entry;
  entry.width = pixels->w;
  entry.height = pixels->h;
  entry.texture = MakeTexture(renderer_, pixels.get(), true);
  if (!entry.texture) {
    return nullptr;
  }
  return &sprites_.Insert(key, std::move(entry));  // the rounded copy keeps no pixels
}

void SdlRenderBackend::DrawSprite(const Vector2 corners[4], const std::string& sprite, Color tint, float cornerRadius) {
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  if (w < kMinSide || h < kMinSide || tint.a <= 0 || OutOfRasterRange(corners)) {
    return;
  }
  SettleClear(false);
  const SpriteEntry* entry = Sprite(sprite);
  if (entry == nullptr) {
    FillQuad(corners, Color{0.6F, 0.6F, 0.6F, tint.a}, cornerRadius);
    return;
  }
  const float r = std::min(cornerRadius, std::min(w, h) / 2);
  if (painter_) {
    // Resized (and rounded) once per size in output pixels, then copied directly.
    if (const std::optional<PixelBox> box = AxisAligned(corners, static_cast<float>(OutputHeight()))) {
      const SDL_Rect dst = box->Rect();
      const int radius = r >= 0.5F ? static_cast<int>(std::lround(r)) : 0;
      if (dst.w > 0 && dst.h > 0) {
        if (const SDL_Surface* resized = ResizedSprite(sprite, *entry, dst.w, dst.h, radius)) {
          SdlTexturePtr none;
          DrawTextureInQuad(none, nullptr, true, resized, corners, 0, 0, w, h, tint);
          return;
        }
      }
    }
  }
  if (r >= 0.5F) {
    const int texelRadius = std::max(1, static_cast<int>(std::lround(r * static_cast<float>(entry->width) / w)));
    if (const SpriteEntry* rounded = RoundedSprite(sprite, *entry, texelRadius)) {
      entry = rounded;
    }
  }
  DrawTextureInQuad(entry->texture, entry->pixels.get(), true, nullptr, corners, 0, 0, w, h, tint);
}

const SDL_Surface* SdlRenderBackend::ResizedSprite(const std::string& name, const SpriteEntry& base, int width,
                                                   int height, int radius) {
  const std::string key =
      name + '\x1f' + std::to_string(width) + 'x' + std::to_string(height) + 'r' + std::to_string(radius);
  if (SdlSurfacePtr* found = resized_.Find(key)) {
    return found->get();
  }
  if (pictureSource_ != nullptr) {
    // The source's copy was resized from the same picture: the same pixels, made once.
    const SpriteEntry* theirBase = pictureSource_->Sprite(name);
    const SDL_Surface* theirs =
        theirBase != nullptr ? pictureSource_->ResizedSprite(name, *theirBase, width, height, radius) : nullptr;
    SdlSurfacePtr pixels(theirs != nullptr ? SDL_DuplicateSurface(const_cast<SDL_Surface*>(theirs)) : nullptr);
    return pixels ? resized_.Insert(key, std::move(pixels)).get() : nullptr;
  }
  SdlSurfacePtr pixels(SurfacePainter::Resized(*base.pixels, width, height));
  if (!pixels) {
    return nullptr;
  }
  if (radius > 0) {
    SurfacePainter::RoundCorners(pixels.get(), static_cast<float>(radius));
  }
  return resized_.Insert(key, std::move(pixels)).get();
}

SdlRenderBackend::FontPtr SdlRenderBackend::OpenFont(int pixelSize, bool bold) {
  const int face = bold ? 1 : 0;
  if (!ttfReady_ || fontWarned_[face]) {
    return nullptr;
  }
  const char* path = bold ? kBoldFontPath : kRegularFontPath;
  const MappedFile& data = FontFile(face, path);
  SDL_RWops* memory = data.empty() ? nullptr : SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  FontPtr font(memory != nullptr ? TTF_OpenFontRW(memory, 1, pixelSize) : nullptr);
  if (!font) {
    fontWarned_[face] = true;
    Debug::LogError(std::string("cannot open font ") + path + ": " + TTF_GetError());
  }
  return font;
}

_TTF_Font* SdlRenderBackend::Font(int pixelSize, bool bold) {
  const int face = bold ? 1 : 0;
  const int key = pixelSize * 2 + face;
  if (FontPtr* kept = sizedFonts_.Find(key)) {
    return kept->get();
  }
  FontPtr& font = fonts_[face];
  if (font && fontSizes_[face] != pixelSize && !onceSizes_.insert(key).second && !openedFace_) {
    // A size that comes back gets a face of its own, whose glyphs stay rasterised; the
    // shared face forgets its glyphs at every change of size. A new face costs several
    // times a change of size: one a frame at most.
    openedFace_ = true;
    if (FontPtr sized = OpenFont(pixelSize, bold)) {
      return sizedFonts_.Insert(key, std::move(sized)).get();
    }
  }
  if (!font) {
    font = OpenFont(pixelSize, bold);
    if (!font) {
      return nullptr;
    }
    fontSizes_[face] = pixelSize;
    onceSizes_.insert(key);
  }
  if (fontSizes_[face] != pixelSize) {
    if (TTF_SetFontSize(font.get(), pixelSize) != 0) {
      return nullptr;
    }
    fontSizes_[face] = pixelSize;
  }
  return font.get();
}

const SdlRenderBackend::TextEntry* SdlRenderBackend::RenderedText(std::string_view text, int pixelSize, bool bold,
                                                                  TextAlign align) {
  const bool multiline = text.find('\n') != std::string_view::npos;
  std::string key(text);
  key += '\x1f';
  key += std::to_string(pixelSize);
  key += bold ? 'b' : 'r';
  if (multiline) {
    key += static_cast<char>('0' + static_cast<int>(align));
  }
  if (TextEntry* found = texts_.Find(key)) {
    return found;
  }
  if (pictureSource_ != nullptr) {
    return SharedText(key, text, pixelSize, bold, align);
  }
  TTF_Font* font = Font(pixelSize, bold);
  if (font == nullptr) {
    return nullptr;
  }
  const std::string textz(text);
  const SDL_Color white{255, 255, 255, 255};
  SdlSurfacePtr surface;
  if (multiline) {
    TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
    surface.reset(TTF_RenderUTF8_Blended_Wrapped(font, textz.c_str(), white, 0));
  } else {
    surface.reset(TTF_RenderUTF8_Blended(font, textz.c_str(), white));
  }
  if (!surface) {
    return nullptr;
  }
  return KeepText(key, std::move(surface));
}

std::optional<SdlRenderBackend::TextPlacement>
SdlRenderBackend::PlaceText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) {
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  if (text.empty() || w < kMinSide || h < kMinSide || color.a <= 0 || !(style.pixelSize >= 1) || !(style.scale > 0) ||
      OutOfRasterRange(corners)) {
    return std::nullopt;
  }
  // The quad's width in the rasterisation's pixels.
  const float room = w / style.scale;
  int size = std::min(kMaxFontPixels, static_cast<int>(std::lround(style.pixelSize)));
  const TextEntry* entry = RenderedText(text, size, style.bold, style.align);
  if (entry == nullptr) {
    return std::nullopt;
  }
  if (style.shrinkToFit && static_cast<float>(entry->width) > room) {
    // Glyph widths do not scale exactly with the size: step down until it fits.
    size = std::max(1, static_cast<int>(static_cast<float>(size) * room / static_cast<float>(entry->width)));
    entry = RenderedText(text, size, style.bold, style.align);
    while (entry != nullptr && static_cast<float>(entry->width) > room && size > 1) {
      entry = RenderedText(text, --size, style.bold, style.align);
    }
    if (entry == nullptr) {
      return std::nullopt;
    }
  }
  const float tw = std::round(static_cast<float>(entry->width) * style.scale);
  const float th = std::round(static_cast<float>(entry->height) * style.scale);
  float u0 = 0;
  if (style.align == TextAlign::Center) {
    u0 = (w - tw) / 2;
  }
  if (style.align == TextAlign::Right) {
    u0 = w - tw;
  }
  float v0 = (h - th) / 2;
  if (style.valign == TextVAlign::Top) {
    v0 = h - th;
  }
  if (style.valign == TextVAlign::Bottom) {
    v0 = 0;
  }
  // Whole pixels keep glyphs sharp under nearest sampling.
  u0 = std::round(u0);
  v0 = std::round(v0);
  return TextPlacement{entry, u0, v0, u0 + tw, v0 + th};
}

void SdlRenderBackend::DrawText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) {
  const std::optional<TextPlacement> placed = PlaceText(corners, text, style, color);
  if (!placed) {
    return;
  }
  SettleClear(false);
  const TextEntry& entry = *placed->entry;
  const SDL_Surface* pixels = entry.pixels.get();
  if (pixels != nullptr) {
    const float w = Length(corners[3] - corners[0]);
    const float h = Length(corners[1] - corners[0]);
    const Vector2 sub[4] = {
        QuadPoint(corners, placed->u0 / w, placed->v0 / h), QuadPoint(corners, placed->u0 / w, placed->v1 / h),
        QuadPoint(corners, placed->u1 / w, placed->v1 / h), QuadPoint(corners, placed->u1 / w, placed->v0 / h)};
    if (const std::optional<PixelBox> box = AxisAligned(sub, static_cast<float>(OutputHeight()))) {
      const SDL_Rect dst = box->Rect();
      if ((dst.w != pixels->w || dst.h != pixels->h) && dst.w > 0 && dst.h > 0) {
        pixels = StretchedText(entry, dst.w, dst.h);
      }
    }
  }
  DrawTextureInQuad(entry.texture, entry.pixels.get(), false, pixels, corners, placed->u0, placed->v0, placed->u1,
                    placed->v1, color);
}

const SdlRenderBackend::TextEntry* SdlRenderBackend::KeepText(const std::string& key, SdlSurfacePtr surface) {
  TextEntry entry;
  entry.key = key;
  entry.width = surface->w;
  entry.height = surface->h;
  if (painter_) {
    // Copied by the painter; the renderer's texture is made when a turned quad needs it.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
      surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    if (!surface) {
      return nullptr;
    }
    entry.pixels = std::move(surface);
  } else {
    entry.texture = MakeTexture(renderer_, surface.get(), false);
    if (!entry.texture) {
      return nullptr;
    }
  }
  return &texts_.Insert(key, std::move(entry));
}

const SdlRenderBackend::TextEntry* SdlRenderBackend::SharedText(const std::string& key, std::string_view text,
                                                                int pixelSize, bool bold, TextAlign align) {
  const TextEntry* theirs = pictureSource_->RenderedText(text, pixelSize, bold, align);
  if (theirs == nullptr || !theirs->pixels) {
    return nullptr;
  }
  SdlSurfacePtr pixels(SDL_DuplicateSurface(theirs->pixels.get()));
  if (!pixels) {
    return nullptr;
  }
  return KeepText(key, std::move(pixels));
}

const SDL_Surface* SdlRenderBackend::StretchedText(const TextEntry& entry, int width, int height) {
  std::string key = entry.key;
  key += '\x1f';
  key += std::to_string(width);
  key += 'x';
  key += std::to_string(height);
  if (SdlSurfacePtr* found = stretchedTexts_.Find(key)) {
    return found->get();
  }
  SdlSurfacePtr pixels(SurfacePainter::Stretched(*entry.pixels, width, height));
  if (!pixels) {
    return entry.pixels.get();  // stretched while drawn instead
  }
  return stretchedTexts_.Insert(key, std::move(pixels)).get();
}

PixelRect SdlRenderBackend::OutputBounds() const {
  const SDL_Rect out = OutputRect();
  return {0, 0, out.w, out.h};
}

PixelRect SdlRenderBackend::Bounds(const DrawCommand& command) {
  const SDL_Rect out = OutputRect();
  const PixelRect whole{0, 0, out.w, out.h};
  if (command.kind == DrawCommand::Kind::Clear) {
    return whole;
  }
  std::array<Vector2, 4> corners = command.corners;
  if (command.kind == DrawCommand::Kind::Text) {
    const std::optional<TextPlacement> placed =
        PlaceText(command.corners.data(), command.name, command.style, command.color);
    if (!placed) {
      return {};
    }
    const float w = Length(corners[3] - corners[0]);
    const float h = Length(corners[1] - corners[0]);
    const Vector2* c = command.corners.data();
    corners = {QuadPoint(c, placed->u0 / w, placed->v0 / h), QuadPoint(c, placed->u0 / w, placed->v1 / h),
               QuadPoint(c, placed->u1 / w, placed->v1 / h), QuadPoint(c, placed->u1 / w, placed->v0 / h)};
  }
  float minX = corners[0].x;
  float maxX = corners[0].x;
  float minY = corners[0].y;
  float maxY = corners[0].y;
  for (const Vector2& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  if (!std::isfinite(minX + maxX + minY + maxY)) {
    return whole;  // nothing sensible is drawn, but nothing is assumed either
  }
  // A pixel of margin: the rasterisers round edges to whole pixels and may touch the next.
  const auto flip = static_cast<float>(out.h);
  constexpr float kLimit = 1e7F;
  auto pixel = [&](float v) { return static_cast<int>(std::clamp(v, -kLimit, kLimit)); };
  return PixelRect{pixel(std::floor(minX)) - 1, pixel(std::floor(flip - maxY)) - 1, pixel(std::ceil(maxX)) + 1,
                   pixel(std::ceil(flip - minY)) + 1}
      .Intersection(whole);
}

std::array<PixelRect, 3> SdlRenderBackend::OpaqueParts(const DrawCommand& command) const {
  const PixelRect whole = OutputBounds();
  if (command.kind == DrawCommand::Kind::Clear) {
    return {whole};  // drawn at full alpha
  }
  if (command.kind != DrawCommand::Kind::Quad || ToByte(command.color.a) != 255) {
    return {};
  }
  const Vector2* corners = command.corners.data();
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  const std::optional<PixelBox> box = AxisAligned(corners, static_cast<float>(whole.y1));
  if (w < kMinSide || h < kMinSide || !box || !painter_) {
    return {};
  }
  const PixelRect rect{box->x0, box->y0, box->x1, box->y1};
  const float r = std::min(command.cornerRadius, std::min(w, h) / 2);
  if (r < 0.5F) {
    return {rect.Intersection(whole)};
  }
  // Rounded: the bands between the corners, and the rectangle whose corners touch the arcs
  // (a pixel centre inset by (r − ½)(1 − 1/√2) is fully covered); each with a pixel spare.
  const int inset = static_cast<int>(std::ceil(r)) + 1;
  const int diagonal = static_cast<int>(std::ceil((r - 0.5F) * (1 - 1 / std::sqrt(2.0F)))) + 1;
  return {
      PixelRect{rect.x0, rect.y0 + inset, rect.x1, rect.y1 - inset}.Intersection(whole),
      PixelRect{rect.x0 + inset, rect.y0, rect.x1 - inset, rect.y1}.Intersection(whole),
      PixelRect{rect.x0 + diagonal, rect.y0 + diagonal, rect.x1 - diagonal, rect.y1 - diagonal}.Intersection(whole)};
}

void SdlRenderBackend::CopyPixels(const SDL_Surface& source, const PixelRect& area) {
  SettleClear(false);
  if (SurfacePainter* painter = Painter()) {
    painter->Paste(source, SDL_Rect{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0});
  }
}

void SdlRenderBackend::SetClip(const std::optional<PixelRect>& clip) {
  SettleClear(false);
  SDL_RenderFlush(renderer_);
  if (!clip) {
    if (painter_) {
      painter_->SetClip(nullptr);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const SDL_Rect r{clip->x0, clip->y0, clip->x1 - clip->x0, clip->y1 - clip->y0};
  if (painter_) {
    painter_->SetClip(&r);
  }
  SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace quarrow
