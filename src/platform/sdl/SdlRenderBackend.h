#pragma once
// RenderBackend over an SDL_Renderer (a window's or a software renderer on a surface).
// Screen coordinates (origin bottom-left, y up) are flipped to the renderer's output.
// Given the surface a software renderer draws into, axis-aligned drawing writes its pixels
// directly and only turned quads go through the renderer.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/DrawList.h"
#include "platform/Render.h"
#include "platform/paint/LruCache.h"
#include "platform/paint/MappedFile.h"
#include "platform/paint/Painter.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct _TTF_Font;

namespace quarrow {

struct SdlTextureDeleter {
  void operator()(SDL_Texture* texture) const;
};
struct SdlSurfaceDeleter {
  void operator()(SDL_Surface* surface) const;
};
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

class SdlRenderBackend final : public RenderBackend {
 public:
  static constexpr const char* kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // Entries each texture cache keeps at most.
  static constexpr std::size_t kTextCacheSize = 384;
  static constexpr std::size_t kSpriteCacheSize = 128;
  static constexpr std::size_t kMaskCacheSize = 64;
  static constexpr std::size_t kResizedCacheSize = 128;
  static constexpr std::size_t kStretchedTextCacheSize = 96;
  // Faces kept open at one size each, both weights together.
  static constexpr std::size_t kSizedFontCacheSize = 24;

  // renderer is borrowed and must outlive the backend. Sprites load from
  // <assetsDir>/Sprites/<name>.png. target, when given, is the RGB888 surface that the
  // (software) renderer draws into; it too must outlive the backend.
  SdlRenderBackend(SDL_Renderer* renderer, std::string assetsDir, SDL_Surface* target = nullptr);
  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  void Clear(Color color) override;
  void FillQuad(const Vector2 corners[4], Color color, float cornerRadius) override;
  void DrawSprite(const Vector2 corners[4], const std::string& sprite, Color tint, float cornerRadius) override;
  void DrawText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) override;

  // Completes the drawing so far (a held-back clear and the renderer's queue) and the frame.
  void Flush();
  // The whole output in pixels.
  [[nodiscard]] PixelRect OutputBounds() const;
  // Output pixels that command may touch, for repainting only what changed.
  [[nodiscard]] PixelRect Bounds(const DrawCommand& command);
  // Rectangles of output pixels that command paints opaquely, whatever is below.
  [[nodiscard]] std::array<PixelRect, 3> OpaqueParts(const DrawCommand& command) const;
  // Fills the command's bounds and opaque part.
  void Measure(DrawCommand& command) {
    command.bounds = Bounds(command);
    command.opaque = OpaqueParts(command);
  }
  // Limits drawing to clip (output pixels) until set again; nullopt lifts it. A pixel
  // inside is drawn exactly as without a clip.
  void SetClip(const std::optional<PixelRect>& clip);
  // Writes the pixels of source (RGB888, the output's size) over area of the output as they
  // are, after the drawing so far; within the clip. Needs a target surface.
  void CopyPixels(const SDL_Surface& source, const PixelRect& area);
  // Texts and pictures this backend has not drawn yet are copied from source's rasterised
  // texts and its decoded and resized pictures instead of made again; source must have a
  // target surface and outlive this backend.
  void SharePicturesFrom(SdlRenderBackend& source) { pictureSource_ = &source; }
  // The surface drawn into directly; null when there is none.
  [[nodiscard]] SDL_Surface* Target() const { return target_; }
  [[nodiscard]] const std::string& AssetsDir() const { return assetsDir_; }
  // Drops every cached texture and font (after the renderer lost its textures).
  void ClearCaches();
  [[nodiscard]] std::size_t CachedTextureCount() const;

 private:
  struct TextEntry {
    std::string key;                // in texts_
    SdlSurfacePtr pixels;           // kept for direct drawing only
    mutable SdlTexturePtr texture;  // with pixels kept, made on first use
    int width = 0;
    int height = 0;
  };
  struct SpriteEntry {
    SdlSurfacePtr pixels;           // the decoded picture, kept to derive rounded and resized copies
    mutable SdlTexturePtr texture;  // with pixels kept, made on first use
    int width = 0;
    int height = 0;
  };
  struct FontDeleter {
    void operator()(_TTF_Font* font) const;
  };
  using FontPtr = std::unique_ptr<_TTF_Font, FontDeleter>;

  // A text's rasterisation and the part of its quad it covers, in pixels from the quad's
  // bottom-left corner along its edges.
  struct TextPlacement {
    const TextEntry* entry = nullptr;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  std::optional<TextPlacement> PlaceText(const Vector2 corners[4], std::string_view text, const TextStyle& style,
                                         Color color);
  [[nodiscard]] int OutputHeight() const;
  [[nodiscard]] SDL_Rect OutputRect() const;
  // With a target surface a clear waits for the next drawing, and is dropped when that
  // covers the whole output opaquely (hidden): most frames start with such a background.
  void SettleClear(bool hidden);
  // The direct painter, with the renderer's queued drawing flushed first; null without a
  // target surface.
  SurfacePainter* Painter();
  SDL_Texture* RoundedMask(int radius);
  void FillRects(const SDL_Rect* rects, int count, Color color);
  const SpriteEntry* Sprite(const std::string& name);
  // Sprite's entry copied from pictureSource_'s; null when it has none.
  const SpriteEntry* SharedSprite(const std::string& name);
  // A decoded picture kept under name (with a texture when there is no painter); null when
  // that texture cannot be made.
  const SpriteEntry* KeepSprite(const std::string& name, SdlSurfacePtr pixels);
  const SpriteEntry* RoundedSprite(const std::string& name, const SpriteEntry& base, int texelRadius);
  // The sprite resized to width × height output pixels with corners of radius pixels.
  const SDL_Surface* ResizedSprite(const std::string& name, const SpriteEntry& base, int width, int height, int radius);
  // The regular or bold face at pixelSize.
  _TTF_Font* Font(int pixelSize, bool bold);
  // A new face of that weight at pixelSize; null (with one error logged) when it cannot open.
  FontPtr OpenFont(int pixelSize, bool bold);
  const TextEntry* RenderedText(std::string_view text, int pixelSize, bool bold, TextAlign align);
  // A rasterised text kept under key: its pixels for the painter, else a texture.
  const TextEntry* KeepText(const std::string& key, SdlSurfacePtr surface);
  // RenderedText's entry under key, copied from pictureSource_.
  const TextEntry* SharedText(const std::string& key, std::string_view text, int pixelSize, bool bold, TextAlign align);
  // entry's pixels stretched to width × height (see SurfacePainter::Stretched), made once.
  const SDL_Surface* StretchedText(const TextEntry& entry, int width, int height);
  // Draws texture (whole) over the sub-rectangle [u0,u1]×[v0,v1] of the quad, given in
  // pixels from its bottom-left corner along its bottom and left edges. pixels, the same
  // picture in memory, is copied directly where it lands upright at its own size. A null
  // texture is made from source (filtered linearly or not) when it is needed: with the
  // painter most pictures are only ever copied.
  void DrawTextureInQuad(SdlTexturePtr& texture, SDL_Surface* source, bool linear, const SDL_Surface* pixels,
                         const Vector2 corners[4], float u0, float v0, float u1, float v1, Color color);

  SDL_Renderer* renderer_;
  std::string assetsDir_;
  bool ttfReady_ = false;
  LruCache<std::string, TextEntry> texts_{kTextCacheSize};
  LruCache<std::string, SpriteEntry> sprites_{kSpriteCacheSize};
  LruCache<int, SdlTexturePtr> masks_{kMaskCacheSize};
  LruCache<std::string, SdlSurfacePtr> resized_{kResizedCacheSize};
  // Labels drawn at a size between their rasterisations (Text steps sizes by a sixth of an
  // octave) are stretched once, not every frame.
  LruCache<std::string, SdlSurfacePtr> stretchedTexts_{kStretchedTextCacheSize};
  SDL_Surface* target_ = nullptr;
  SdlRenderBackend* pictureSource_ = nullptr;
  std::optional<SurfacePainter> painter_;
  std::optional<SDL_Color> pendingClear_;
  // Changing an open face's size is far cheaper than opening the file again, and labels
  // change size every frame while they are animated: a size serves first from the shared
  // face of its weight, and from a face of its own once it is asked for again.
  FontPtr fonts_[2];
  int fontSizes_[2] = {0, 0};
  LruCache<int, FontPtr> sizedFonts_{kSizedFontCacheSize};  // by pixel size * 2 + (bold ? 1 : 0)
  std::unordered_set<int> onceSizes_;                       // the same keys, rasterised by a shared face
  bool openedFace_ = false;                                 // a sized face since the last Flush
  std::unordered_set<std::string> missingSprites_;
  bool fontWarned_[2] = {false, false};
};

}  // namespace quarrow
