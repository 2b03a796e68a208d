#pragma once
// RenderBackend over an accelerated SDL_Renderer (a window on a real GPU): the pictures are
// decoded and rasterised by the game's own code (Pictures) and drawn as textures. Screen
// coordinates (origin bottom-left, y up) are flipped to the renderer's output.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Render.h"
#include "platform/paint/LruCache.h"
#include "platform/paint/Pictures.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

namespace quarrow {

struct SdlTextureDeleter {
  void operator()(SDL_Texture* texture) const;
};
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

class SdlRenderBackend final : public RenderBackend {
 public:
  // Textures each cache keeps at most.
  static constexpr std::size_t kTextTextureCacheSize = Pictures::kTextCacheSize;
  static constexpr std::size_t kSpriteTextureCacheSize = Pictures::kSpriteCacheSize;
  static constexpr std::size_t kMaskCacheSize = 64;

  // renderer is borrowed and must outlive the backend. Sprites load from
  // <assetsDir>/Sprites/<name>.png.
  SdlRenderBackend(SDL_Renderer* renderer, std::string assetsDir);
  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  void Clear(Color color) override;
  void FillQuad(const Vector2 corners[4], Color color, float cornerRadius) override;
  void DrawSprite(const Vector2 corners[4], const std::string& sprite, Color tint, float cornerRadius) override;
  void DrawText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) override;

  // Drops every cached texture and picture (after the renderer lost its textures).
  void ClearCaches();
  [[nodiscard]] std::size_t CachedTextureCount() const;

 private:
  [[nodiscard]] int OutputHeight() const;
  SDL_Texture* RoundedMask(int radius);
  void FillRects(const SDL_Rect* rects, int count, Color color);
  // The texture of picture kept under key, made on first use; null when it cannot be made.
  SDL_Texture* TextureOf(LruCache<std::string, SdlTexturePtr>& cache, const std::string& key, const Bitmap& picture,
                         bool linear);
  // Draws texture (whole) over the sub-rectangle [u0,u1]×[v0,v1] of the quad, given in
  // pixels from its bottom-left corner along its bottom and left edges.
  void DrawTextureInQuad(SDL_Texture* texture, const Vector2 corners[4], float u0, float v0, float u1, float v1,
                         Color color);

  SDL_Renderer* renderer_;
  Pictures pictures_;
  LruCache<std::string, SdlTexturePtr> textTextures_{kTextTextureCacheSize};
  LruCache<std::string, SdlTexturePtr> spriteTextures_{kSpriteTextureCacheSize};
  LruCache<int, SdlTexturePtr> masks_{kMaskCacheSize};
};

}  // namespace quarrow
