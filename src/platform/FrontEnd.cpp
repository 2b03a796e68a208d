/*
 * Decides how a window draws: the option text becomes a choice, and the choice together with the
 * reported device name becomes a render path.
 */
#include "platform/FrontEnd.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quarrow {

// Matches exactly, case included: "GPU" gives nullopt, as does empty text.
std::optional<RendererChoice> ParseRendererChoice(std::string_view text) {
  if (text == "auto") {
    return RendererChoice::Auto;
  }
  if (text == "software") {
    return RendererChoice::Software;
  }
  if (text == "gpu") {
    return RendererChoice::Gpu;
  }
  return std::nullopt;
}

bool IsSoftwareRasteriser(std::string_view deviceName) {
  std::string lower(deviceName);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Mesa's CPU drivers, Google's and Microsoft's, and SDL's own software renderer.
  constexpr std::array<std::string_view, 7> kSoftware{"llvmpipe",    "softpipe", "swrast",      "software",
                                                      "swiftshader", "lavapipe", "basic render"};
  // An empty name counts as software. Otherwise a part is enough: "LLVMpipe (LLVM)" is lowered and
  // contains "llvmpipe".
  return lower.empty() || std::any_of(kSoftware.begin(), kSoftware.end(),
                                      [&](std::string_view s) { return lower.find(s) != std::string::npos; });
}

RenderPath ChooseRenderPath(RendererChoice choice, std::optional<std::string_view> acceleratedDevice) {
  // Without a device even an explicit Gpu choice falls back to the painter. With one, Gpu skips
  // the name check that Auto makes.
  if (choice == RendererChoice::Software || !acceleratedDevice) {
    return RenderPath::Painter;
  }
  if (choice == RendererChoice::Gpu) {
    return RenderPath::Gpu;
  }
  return IsSoftwareRasteriser(*acceleratedDevice) ? RenderPath::Painter : RenderPath::Gpu;
}

}  // namespace quarrow
