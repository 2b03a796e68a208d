#pragma once
// PNG files: sprites read with libpng, screenshots written with zlib.
#include <string>

struct SDL_Surface;

namespace quarrow {

// The picture at path as a new SDL_PIXELFORMAT_ARGB8888 surface (the caller frees it),
// whatever its colour type and depth: palettes and grey are expanded, a transparent colour
// becomes alpha, 16-bit channels keep their high byte, pictures without alpha are opaque.
// Channels are copied as stored (no gamma conversion). On failure returns null and fills
// error with a reason.
[[nodiscard]] SDL_Surface* LoadPng(const std::string& path, std::string& error);

// Writes an SDL_PIXELFORMAT_RGB888 surface as an 8-bit RGB PNG, or an ARGB8888 one as RGBA,
// compressed for speed. On failure removes what was written, fills error and returns false.
[[nodiscard]] bool SavePng(const SDL_Surface& surface, const std::string& path, std::string& error);

}  // namespace quarrow
