#pragma once
// Headless scripts: one command per line, `#` starts a comment, blank lines are ignored.
//   frames N | wait SECONDS | key left|right|down|escape | tap X Y | drag X1 Y1 X2 Y2 STEPS
//   click NAME | screenshot FILE | dump | tap-cell X Y | inspect NAME
// Positions are pixels of the default 540 × 960 window, origin top-left.
// tap-cell taps the centre of cell (X, Y) of the current board: X the column, Y the row
// from the bottom, wherever the layout has put the board.
// inspect prints one JSON line for the first object named NAME, active or not:
//   {"inspect": NAME, "found": bool, "active": bool, "text": string or null,
//    "clickable": bool, "rect": [x, y, w, h]}
// active: in the hierarchy; text: the first text widget of the object or its children;
// clickable: an active button or toggle whose clicks reach it now; rect: its bounds in
// the window's pixels, origin top-left. A missing object prints "found": false.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

namespace quarrow {

// ClickIfShown clicks like Click when an active object has the name, and else does nothing.
enum class ScriptOp { Frames, Key, Tap, Drag, Click, Screenshot, Dump, TapCell, Inspect, Type, ClickIfShown, Crash };

struct ScriptStep {
  ScriptOp op = ScriptOp::Frames;
  int line = 0;    // 1-based line in the script
  long count = 0;  // Frames: frames to run (a wait is converted); Drag: steps
  KeyCode key = KeyCode::Escape;
  Vector2 from;          // Tap, Drag: window pixels, origin top-left
  Vector2 to;            // Drag
  std::string argument;  // Click, Inspect: object name; Screenshot: file; Type: the text
  Vector2Int cell;       // TapCell
};

struct Script {
  std::string path;
  std::vector<ScriptStep> steps;
};

struct ScriptError {
  int line = 0;
  std::string reason;
};

inline constexpr Vector2 kScriptWindowSize{540, 960};
inline constexpr long kMaxScriptFrames = 10'000'000;  // of one command, and of the whole script
inline constexpr long kMaxDragSteps = 10'000;
inline constexpr int kMaxScriptCell = 1000;
inline constexpr int kMaxScriptLines = 100'000;
inline constexpr std::size_t kMaxScriptBytes = std::size_t{4} << 20;

// Frames a step runs: a key, tap or click takes two (press, release), a drag its steps and two.
[[nodiscard]] long FramesOf(const ScriptStep& step);

// Parses and validates the whole text; on the first bad line returns nullopt and fills error.
// A script has at most kMaxScriptLines lines and runs at most kMaxScriptFrames frames.
[[nodiscard]] std::optional<std::vector<ScriptStep>> ParseScript(std::string_view text, ScriptError& error);
// Reads and parses a script file. On failure returns nullopt and fills error with one line
// ("cannot read script FILE" or "FILE:LINE: reason").
[[nodiscard]] std::optional<Script> LoadScript(const std::string& path, std::string& error);

// A script point in screen pixels (origin bottom-left) of a screen of the given size: the
// 540 × 960 window scaled to fit the screen and centred, as the game is.
[[nodiscard]] Vector2 ScriptPointToScreen(Vector2 point, Vector2 screenSize);

// What a script drives besides the World's input: fixed frames and pictures of them.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual void Frame() = 0;  // one 1/60 s frame of World::Current()
  [[nodiscard]] virtual bool Screenshot(const std::string& path, std::string& error) = 0;
  // True once the game asked to quit (its Quit button): the script ends there.
  [[nodiscard]] virtual bool QuitRequested() const { return false; }
};

// The inspect line of the first object named name (see above), in a screen of screenSize
// pixels showing the game.
[[nodiscard]] std::string InspectLine(const std::string& name, Vector2 screenSize);

// Runs the steps against World::Current(); `dump` and `inspect` print on out. Returns 0 (also
// when the game quits before the last step), or 1 after one line "quarrow: FILE:LINE:
// reason" on err.
int RunScript(const Script& script, ScriptHost& host, Vector2 screenSize, std::ostream& out, std::ostream& err);

}  // namespace quarrow
