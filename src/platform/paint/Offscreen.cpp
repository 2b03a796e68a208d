/*
 * Ties a bitmap, the backend that paints it and the repainter that drives the backend into one
 * object, and settles held-back drawing before pixels are read.
 */
#include "platform/paint/Offscreen.h"

#include <cstdint>

#include "platform/paint/PngFile.h"

namespace quarrow {

std::unique_ptr<Offscreen> Offscreen::Create(int width, int height, const std::string& assetsDir, std::string& error) {
  std::unique_ptr<Offscreen> off(new Offscreen());
  // Black until the first frame covers it: a screenshot of nothing drawn shows nothing.
  off->pixels_ = Bitmap::Frame(width, height);
  if (off->pixels_.empty()) {
    error = "cannot make an offscreen frame of " + std::to_string(width) + "x" + std::to_string(height);
    return nullptr;
  }
  // The backend keeps a pointer to pixels_, so the frame is made first and must stay at this
  // address.
  off->backend_ = std::make_unique<PaintBackend>(off->pixels_, assetsDir);
  off->repainter_ = std::make_unique<Repainter>(*off->backend_);
  return off;
}

const Bitmap& Offscreen::Pixels() {
  backend_->Flush();
  return pixels_;
}

unsigned Offscreen::PixelAt(int x, int y) {
  const Bitmap& s = Pixels();
  // Outside the frame the answer is 0, the same as for a black pixel.
  if (x < 0 || y < 0 || x >= s.width() || y >= s.height()) {
    return 0;
  }
  return s.At(x, y) & 0xFFFFFFU;
}

bool Offscreen::SavePng(const std::string& path, std::string& error) { return quarrow::SavePng(Pixels(), path, error); }

}  // namespace quarrow
