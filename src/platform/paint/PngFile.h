#pragma once
// PNG files: sprites read with libpng, screenshots written with zlib.
#include <string>

#include "platform/paint/Bitmap.h"

namespace quarrow {

// The picture at path as a new picture with alpha (0xAARRGGBB),
// whatever its colour type and depth: palettes and grey are expanded, a transparent colour
// becomes alpha, 16-bit channels keep their high byte, pictures without alpha are opaque.
// Channels are copied as stored (no gamma conversion). On failure returns an empty image and fills
// error with a reason.
[[nodiscard]] Bitmap LoadPng(const std::string& path, std::string& error);

// Writes a frame as an 8-bit RGB PNG, or a picture with alpha as RGBA,
// compressed for speed. On failure removes what was written, fills error and returns false.
[[nodiscard]] bool SavePng(const Bitmap& surface, const std::string& path, std::string& error);

}  // namespace quarrow
