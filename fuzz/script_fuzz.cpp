// The headless script reader: any text either parses into steps that respect the limits
// of each command, or is refused with the number of a line that exists and a reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/Script.h"

namespace {

// The view has no terminating zero, so its length goes in as the precision; printing still stops
// early at a zero byte within the text.
[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "script_fuzz: %s\n%.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

// The window's edges count as inside, and a NaN coordinate fails the comparisons and so counts as
// outside.
bool InsideWindow(quarrow::Vector2 p) {
  return p.x >= 0 && p.y >= 0 && p.x <= quarrow::kScriptWindowSize.x && p.y <= quarrow::kScriptWindowSize.y;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarrow;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Counting starts at 1, so an empty text has one line and "a\nb" has two; a text ending in a
  // newline also counts the empty line after it.
  int lines = 1;
  for (const char c : text) {
    lines += c == '\n' ? 1 : 0;
  }

  ScriptError error;
  const auto steps = ParseScript(text, error);
  if (!steps) {
    if (error.line < 1 || error.line > lines) {
      Fail("a refusal names a line that does not exist", text);
    }
    if (error.reason.empty()) {
      Fail("a refusal gives no reason", text);
    }
    return 0;
  }
  int previousLine = 0;
  long frames = 0;
  for (const ScriptStep& step : *steps) {
    // The total is checked after each step, since steps that are each within their own limit can
    // still exceed it together.
    frames += FramesOf(step);
    if (frames > kMaxScriptFrames) {
      Fail("a script beyond the limit of frames in all", text);
    }
    if (step.line <= previousLine || step.line > lines) {
      Fail("steps are not in line order", text);
    }
    previousLine = step.line;
    switch (step.op) {
      case ScriptOp::Frames:
        // Waiting zero frames is allowed, whereas a drag further down needs at least one step.
        if (step.count < 0 || step.count > kMaxScriptFrames) {
          Fail("a frame count beyond the limit", text);
        }
        break;
      case ScriptOp::Tap:
        if (!InsideWindow(step.from)) {
          Fail("a tap outside the window", text);
        }
        break;
      case ScriptOp::Drag:
        if (!InsideWindow(step.from) || !InsideWindow(step.to)) {
          Fail("a drag outside the window", text);
        }
        if (step.count < 1 || step.count > kMaxDragSteps) {
          Fail("a drag step count beyond the limit", text);
        }
        break;
      case ScriptOp::TapCell:
        // Cells are held to a fixed limit, itself included, and not to the size of some board,
        // which a script does not state.
        if (step.cell.x < 0 || step.cell.y < 0 || step.cell.x > kMaxScriptCell || step.cell.y > kMaxScriptCell) {
          Fail("a cell beyond the limit", text);
        }
        break;
      case ScriptOp::Click:
      case ScriptOp::ClickIfShown:
      case ScriptOp::Screenshot:
      case ScriptOp::Inspect:
      case ScriptOp::Type:
        if (step.argument.empty()) {
          Fail("a click, screenshot, inspect or type without its argument", text);
        }
        break;
      case ScriptOp::Key:
      case ScriptOp::Dump:
      case ScriptOp::Crash:
        break;
    }
  }
  return 0;
}
