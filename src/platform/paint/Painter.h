#pragma once
// The game's own painter: direct drawing into a frame in memory (0x??RRGGBB): plain,
// translucent and rounded rectangles, turned quads, and copies of pictures (0xAARRGGBB)
// tinted and blended, upright at their own size or turned. A generic renderer's per-pixel
// blitter is several times slower than the loops here.
#include <cstdint>
#include <optional>

#include "platform/paint/Bitmap.h"

namespace quarrow {

class Painter {
 public:
  // target is a frame (0x??RRGGBB); borrowed.
  explicit Painter(Bitmap* target) : target_(target) {}

  // Limits all drawing to clip (pixels of the target) until it is set again; null lifts it.
  // A pixel inside comes out exactly as without a clip.
  void SetClip(const IntRect* clip);

  // Fills rect (output pixels, clipped to the target) with color blended by its alpha.
  void Fill(const IntRect& rect, Rgba color);
  // The same with corners of the given radius in pixels (at most half the shorter side),
  // their edges anti-aliased.
  void FillRounded(const IntRect& rect, float radius, Rgba color);
  // Fills the convex quad with corners q (output pixels, in order around it, either way)
  // with color blended by its alpha, its edges anti-aliased: each pixel is covered by half a
  // pixel plus its centre's distance inside the nearest edge. With radius ≥ 0.5 the quad
  // must be a rectangle (turned) and its corners are rounded by radius pixels, covered as
  // FillRounded covers. Returns false, drawing nothing, for a rounded quad that is not one.
  bool FillTurned(const PointF q[4], float radius, Rgba color);
  // Copies the source rectangle of picture (ARGB8888) over dst: each texel's colour is
  // multiplied by mod and its alpha by mod.a, then blended over what is there. A dst of
  // another size stretches the picture (nearest texel). Mirroring reverses the picture
  // along that axis. Parts outside the target are skipped.
  void Copy(const Bitmap& picture, const IntRect& source, const IntRect& dst, Rgba mod, bool mirrorX, bool mirrorY);

  // Copies picture over the parallelogram with corners q (output pixels): q[1] takes the
  // picture's top-left corner (texel (0, 0)'s), q[2] its top-right, q[3] its bottom-right and
  // q[0] its bottom-left, so that q[1]→q[2] runs along its rows and q[1]→q[0] down its columns
  // (the other way round the quad mirrors it). Each pixel whose centre lies within half a
  // pixel of the quad takes what its centre maps back to: the nearest texel, or when
  // filtered the four nearest blended bilinearly (clamped at the picture's edges, colours
  // weighted by alpha so that clear texels lend none). Its colour is multiplied by mod and its
  // alpha by mod.a and by the pixel's coverage as FillTurned covers, then it is blended over
  // what is there as Copy blends. Returns false, drawing nothing, for an empty picture or
  // corners that make no parallelogram (a hundredth of the longer side spare), enclose no
  // area, are not finite or lie a million pixels out; true otherwise, also when nothing shows.
  bool CopyTurned(const Bitmap& picture, const PointF q[4], Rgba mod, bool filtered);

  // Writes the pixels of source (the target's size and layout) within rect over the target's
  // as they are.
  void Paste(const Bitmap& source, const IntRect& rect);

  // A new ARGB8888 copy of picture stretched to width × height as Copy stretches it (the
  // texel under each pixel's centre): copied at its own size, it paints what Copy of picture
  // would; empty when out of memory.
  [[nodiscard]] static Bitmap Stretched(const Bitmap& picture, int width, int height);
  // Multiplies the alpha of an ARGB8888 picture by its coverage with corners of the given
  // radius in pixels, as FillRounded covers.
  static void RoundCorners(Bitmap& picture, float radius);
  // A new ARGB8888 copy of picture resized to width × height, each output pixel the
  // average of several bilinear samples over its footprint; empty when out of memory.
  [[nodiscard]] static Bitmap Resized(const Bitmap& picture, int width, int height);

 private:
  // rect ∩ the target ∩ the clip; false when empty.
  bool Clip(const IntRect& rect, IntRect& out) const;
  Bitmap* target_;
  std::optional<IntRect> clip_;
};

}  // namespace quarrow
