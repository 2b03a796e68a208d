#pragma once
// Direct drawing into a 32-bit memory surface (0x00RRGGBB) for the axis-aligned cases that
// make up nearly every frame: plain and translucent rectangles, and copies of ARGB8888
// pictures tinted and blended at their own size. SDL's software renderer takes a generic
// per-pixel blitter for most of these, several times slower than the loops here.
#include <cstdint>
#include <optional>

#include "platform/sdl/Sdl.h"

namespace quarrow {

class SurfacePainter {
 public:
  // target must be SDL_PIXELFORMAT_RGB888 (or any 32-bit 0x??RRGGBB layout); borrowed.
  explicit SurfacePainter(SDL_Surface* target) : target_(target) {}

  // Limits all drawing to clip (pixels of the target) until it is set again; null lifts it.
  // A pixel inside comes out exactly as without a clip.
  void SetClip(const SDL_Rect* clip);

  // Fills rect (output pixels, clipped to the surface) with color blended by its alpha.
  void Fill(const SDL_Rect& rect, SDL_Color color);
  // The same with corners of the given radius in pixels (at most half the shorter side),
  // their edges anti-aliased.
  void FillRounded(const SDL_Rect& rect, float radius, SDL_Color color);
  // Fills the convex quad with corners q (output pixels, in order around it, either way)
  // with color blended by its alpha, its edges anti-aliased: each pixel is covered by half a
  // pixel plus its centre's distance inside the nearest edge. With radius ≥ 0.5 the quad
  // must be a rectangle (turned) and its corners are rounded by radius pixels, covered as
  // FillRounded covers. Returns false, drawing nothing, for a rounded quad that is not one.
  bool FillTurned(const SDL_FPoint q[4], float radius, SDL_Color color);
  // Copies the source rectangle of picture (ARGB8888) over dst: each texel's colour is
  // multiplied by mod and its alpha by mod.a, then blended over what is there. A dst of
  // another size stretches the picture (nearest texel). Mirroring reverses the picture
  // along that axis. Parts outside the surface are skipped.
  void Copy(const SDL_Surface& picture, const SDL_Rect& source, const SDL_Rect& dst, SDL_Color mod, bool mirrorX,
            bool mirrorY);

  // Writes the pixels of source (the target's size and layout) within rect over the target's
  // as they are.
  void Paste(const SDL_Surface& source, const SDL_Rect& rect);

  // A new ARGB8888 copy of picture stretched to width × height as Copy stretches it (the
  // texel under each pixel's centre): copied at its own size, it paints what Copy of picture
  // would; null when out of memory.
  [[nodiscard]] static SDL_Surface* Stretched(const SDL_Surface& picture, int width, int height);
  // Multiplies the alpha of an ARGB8888 picture by its coverage with corners of the given
  // radius in pixels, as FillRounded covers.
  static void RoundCorners(SDL_Surface* picture, float radius);
  // A new ARGB8888 copy of picture resized to width × height, each output pixel the
  // average of several bilinear samples over its footprint; null when out of memory.
  [[nodiscard]] static SDL_Surface* Resized(const SDL_Surface& picture, int width, int height);

 private:
  // rect ∩ the surface ∩ the clip; false when empty.
  bool Clip(const SDL_Rect& rect, SDL_Rect& out) const;
  SDL_Surface* target_;
  std::optional<SDL_Rect> clip_;
};

}  // namespace quarrow
