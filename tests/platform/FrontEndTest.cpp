/*
 * Runs ChooseRenderPath over a table of device names, asking for the Auto, Gpu and Software
 * choices on each row. A row holds the expected path for the first two, while Software must give
 * Painter whatever the device is.
 */
#include "platform/FrontEnd.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quarrow {
namespace {

// Device names as OpenGL drivers report them (GL_RENDERER), and SDL's renderer names.
TEST(RendererChoiceTest, AutoTakesTheAcceleratedRendererOnlyOnARealGpu) {
  struct Case {
    std::optional<std::string> device;  // nullopt: no accelerated renderer at all
    RenderPath autoPath;
    RenderPath gpuPath;
  };
  // An explicit Gpu choice is kept even on a software rasterizer; only the nullopt row turns it
  // into Painter. The AMD row mentions "LLVM 15.0.6" just as the llvmpipe row does, so matching on
  // "LLVM" alone would misjudge a real GPU.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", RenderPath::Painter, RenderPath::Gpu},
      {"softpipe", RenderPath::Painter, RenderPath::Gpu},
      {"Mesa X11 swrast", RenderPath::Painter, RenderPath::Gpu},
      {"Software Rasterizer", RenderPath::Painter, RenderPath::Gpu},
      {"SwiftShader Device (Subzero)", RenderPath::Painter, RenderPath::Gpu},
      {"Microsoft Basic Render Driver", RenderPath::Painter, RenderPath::Gpu},
      {"software", RenderPath::Painter, RenderPath::Gpu},  // SDL's own renderer
      {"", RenderPath::Painter, RenderPath::Gpu},          // a driver that names nothing
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RenderPath::Gpu, RenderPath::Gpu},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", RenderPath::Gpu, RenderPath::Gpu},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", RenderPath::Gpu, RenderPath::Gpu},
      {"opengles2", RenderPath::Gpu, RenderPath::Gpu},
      {std::nullopt, RenderPath::Painter, RenderPath::Painter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device.value_or("(none)"));
    // Keeps nullopt apart from an empty name, as Gpu gives a different path for each. The view
    // points into c.device, which outlives the calls.
    const std::optional<std::string_view> device = c.device ? std::optional<std::string_view>(*c.device) : std::nullopt;
    EXPECT_EQ(ChooseRenderPath(RendererChoice::Auto, device), c.autoPath);
    EXPECT_EQ(ChooseRenderPath(RendererChoice::Gpu, device), c.gpuPath);
    EXPECT_EQ(ChooseRenderPath(RendererChoice::Software, device), RenderPath::Painter);
  }
}

}  // namespace
}  // namespace quarrow
