#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ostream>

#include "board/BaseGameController.h"
#include "platform/KeyValueStore.h"
#include "platform/UI.h"
#include "platform/World.h"

namespace quarrow {

namespace {

constexpr double kFrameRate = 60;

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
      ++i;
    }
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') {
      ++j;
    }
    if (j > i) {
      out.push_back(s.substr(i, j - i));
    }
    i = j;
  }
  return out;
}

template <class T>
std::optional<T> Number(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) {
      return std::nullopt;
    }
  }
  return value;
}

std::optional<Vector2> Point(std::string_view xText, std::string_view yText) {
  const auto x = Number<double>(xText);
  const auto y = Number<double>(yText);
  if (!x || !y || *x < 0 || *y < 0 || *x > kScriptWindowSize.x || *y > kScriptWindowSize.y) {
    return std::nullopt;
  }
  return Vector2{static_cast<float>(*x), static_cast<float>(*y)};
}

// One command; the reason of the failure when it is not one.
std::optional<ScriptStep> ParseLine(std::string_view body, std::string& reason) {
  const std::vector<std::string_view> w = Words(body);
  const std::string_view cmd = w[0];
  // The rest of the line after the command word: names and files may hold spaces.
  const std::string_view rest = Trim(body.substr(cmd.size()));
  ScriptStep step;
  if (cmd == "frames") {
    const auto n = w.size() == 2 ? Number<long>(w[1]) : std::nullopt;
    if (!n || *n < 1 || *n > kMaxScriptFrames) {
      reason = "frames needs one whole number from 1 to " + std::to_string(kMaxScriptFrames);
      return std::nullopt;
    }
    step.op = ScriptOp::Frames;
    step.count = *n;
  } else if (cmd == "wait") {
    const auto s = w.size() == 2 ? Number<double>(w[1]) : std::nullopt;
    if (!s || *s < 0 || *s * kFrameRate > static_cast<double>(kMaxScriptFrames)) {
      reason = "wait needs one number of seconds from 0 to " +
               std::to_string(static_cast<long>(static_cast<double>(kMaxScriptFrames) / kFrameRate));
      return std::nullopt;
    }
    step.op = ScriptOp::Frames;
    step.count = Mathf::RoundToInt(*s * kFrameRate);
  } else if (cmd == "key") {
    static constexpr std::pair<std::string_view, KeyCode> kKeys[] = {
        {"left", KeyCode::LeftArrow}, {"right", KeyCode::RightArrow}, {"down", KeyCode::DownArrow},
        {"up", KeyCode::UpArrow},     {"space", KeyCode::Space},      {"enter", KeyCode::Return},
        {"return", KeyCode::Return},  {"escape", KeyCode::Escape}};
    bool found = false;
    for (const auto& [name, code] : kKeys) {
      if (w.size() == 2 && w[1] == name) {
        step.key = code;
        found = true;
      }
    }
    if (!found) {
      reason = "key needs one of left, right, down, up, space, enter, return, escape";
      return std::nullopt;
    }
    step.op = ScriptOp::Key;
  } else if (cmd == "tap") {
    const auto p = w.size() == 3 ? Point(w[1], w[2]) : std::nullopt;
    if (!p) {
      reason = "tap needs X Y inside the 540 x 960 window";
      return std::nullopt;
    }
    step.op = ScriptOp::Tap;
    step.from = *p;
  } else if (cmd == "drag") {
    const auto a = w.size() == 6 ? Point(w[1], w[2]) : std::nullopt;
    const auto b = w.size() == 6 ? Point(w[3], w[4]) : std::nullopt;
    if (!a || !b) {
      reason = "drag needs X1 Y1 X2 Y2 STEPS with points inside the 540 x 960 window";
      return std::nullopt;
    }
    const auto steps = Number<long>(w[5]);
    if (!steps || *steps < 1 || *steps > kMaxDragSteps) {
      reason = "drag needs a whole number of steps from 1 to " + std::to_string(kMaxDragSteps);
      return std::nullopt;
    }
    step.op = ScriptOp::Drag;
    step.from = *a;
    step.to = *b;
    step.count = *steps;
  } else if (cmd == "tap-cell") {
    const auto x = w.size() == 3 ? Number<int>(w[1]) : std::nullopt;
    const auto y = w.size() == 3 ? Number<int>(w[2]) : std::nullopt;
    if (!x || !y || *x < 0 || *y < 0 || *x > kMaxScriptCell || *y > kMaxScriptCell) {
      reason = "tap-cell needs a column and a row, whole numbers from 0 to " + std::to_string(kMaxScriptCell);
      return std::nullopt;
    }
    step.op = ScriptOp::TapCell;
    step.cell = {*x, *y};
  } else if (cmd == "click" || cmd == "click-if-shown" || cmd == "screenshot" || cmd == "inspect") {
    if (rest.empty()) {
      reason = cmd == "screenshot" ? "screenshot needs a file name" : std::string(cmd) + " needs an object name";
      return std::nullopt;
    }
    step.op = cmd == "click"            ? ScriptOp::Click
              : cmd == "click-if-shown" ? ScriptOp::ClickIfShown
              : cmd == "inspect"        ? ScriptOp::Inspect
                                        : ScriptOp::Screenshot;
    step.argument = std::string(rest);
  } else if (cmd == "type") {
    const bool printable =
        !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (!printable) {
      reason = "type needs text of printable ASCII characters";
      return std::nullopt;
    }
    step.op = ScriptOp::Type;
    step.argument = std::string(rest);
  } else if (cmd == "dump") {
    if (w.size() != 1) {
      reason = "dump takes no arguments";
      return std::nullopt;
    }
    step.op = ScriptOp::Dump;
  } else if (cmd == "crash") {
    if (w.size() != 1) {
      reason = "crash takes no arguments";
      return std::nullopt;
    }
    step.op = ScriptOp::Crash;
  } else {
    reason = "unknown command \"" + std::string(cmd) + "\"";
    return std::nullopt;
  }
  return step;
}

GameObject* FindByName(const std::string& name, bool includeInactive) {
  GameObject* found = nullptr;
  World::Current().ForEachObject(
      [&](GameObject& o) {
        if (found == nullptr && o.name == name) {
          found = &o;
        }
      },
      includeInactive);
  return found;
}

GameObject* FindActiveByName(const std::string& name) { return FindByName(name, false); }

Vector2 Centre(const GameObject& obj) {
  Vector3 corners[4];
  obj.transform().GetWorldCorners(corners);
  const Vector3 sum = corners[0] + corners[1] + corners[2] + corners[3];
  return {sum.x / 4, sum.y / 4};
}

// A screen point (pixels, origin bottom-left) in window pixels (origin top-left).
Vector2 ScreenToScriptPoint(Vector2 screen, Vector2 screenSize) {
  const float scale = std::min(screenSize.x / kScriptWindowSize.x, screenSize.y / kScriptWindowSize.y);
  if (!(scale > 0)) {
    return {};
  }
  const Vector2 margin{(screenSize.x - kScriptWindowSize.x * scale) / 2,
                       (screenSize.y - kScriptWindowSize.y * scale) / 2};
  return {(screen.x - margin.x) / scale, kScriptWindowSize.y - (screen.y - margin.y) / scale};
}

// A number as JSON: at most two decimals, no trailing zeros.
std::string JsonNumber(float value) {
  if (!std::isfinite(value)) {
    return "0";
  }
  const long hundredths = std::lround(static_cast<double>(value) * 100);
  std::string text = std::to_string(std::labs(hundredths) / 100);
  if (const long frac = std::labs(hundredths) % 100; frac != 0) {
    text += '.';
    text += static_cast<char>('0' + frac / 10);
    if (frac % 10 != 0) {
      text += static_cast<char>('0' + frac % 10);
    }
  }
  return hundredths < 0 ? "-" + text : text;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += ch;
    }
  }
  return out + '"';
}

// The object a click at its centre would reach: the first object from the hit upwards
// with a click handler.
bool ClickReaches(GameObject& target) {
  const auto handles = [](const GameObject& o) {
    for (const auto& c : o.components()) {
      if (dynamic_cast<const IPointerClickHandler*>(c.get()) != nullptr && c->isActiveAndEnabled()) {
        return true;
      }
    }
    return false;
  };
  for (GameObject* o = World::Current().RaycastTopmost(Centre(target)); o != nullptr; o = o->parent()) {
    if (handles(*o)) {
      return o == &target;
    }
  }
  return false;
}

bool IsClickable(GameObject& obj) {
  if (!obj.activeInHierarchy()) {
    return false;
  }
  const Button* button = obj.GetComponent<Button>();
  const Toggle* toggle = obj.GetComponent<Toggle>();
  const bool control = (button != nullptr && button->interactable && button->isActiveAndEnabled()) ||
                       (toggle != nullptr && toggle->interactable && toggle->isActiveAndEnabled());
  return control && ClickReaches(obj);
}

}  // namespace

long FramesOf(const ScriptStep& step) {
  switch (step.op) {
    case ScriptOp::Frames:
      return step.count;
    case ScriptOp::Drag:
      return step.count + 2;
    case ScriptOp::Key:
    case ScriptOp::Tap:
    case ScriptOp::TapCell:
    case ScriptOp::Click:
    case ScriptOp::ClickIfShown:
      return 2;
    case ScriptOp::Type:
      return 1;
    case ScriptOp::Screenshot:
    case ScriptOp::Dump:
    case ScriptOp::Inspect:
    case ScriptOp::Crash:
      return 0;
  }
  return 0;
}

std::optional<std::vector<ScriptStep>> ParseScript(std::string_view text, ScriptError& error) {
  std::vector<ScriptStep> steps;
  int lineNumber = 0;
  long frames = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    ++lineNumber;
    start = end + 1;
    if (lineNumber > kMaxScriptLines) {
      error = {lineNumber, "a script has at most " + std::to_string(kMaxScriptLines) + " lines"};
      return std::nullopt;
    }
    if (const auto hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    line = Trim(line);
    if (line.empty()) {
      continue;
    }
    std::string reason;
    auto step = ParseLine(line, reason);
    if (!step) {
      error = {lineNumber, std::move(reason)};
      return std::nullopt;
    }
    step->line = lineNumber;
    frames += FramesOf(*step);
    if (frames > kMaxScriptFrames) {
      error = {lineNumber, "a script runs at most " + std::to_string(kMaxScriptFrames) + " frames in all"};
      return std::nullopt;
    }
    steps.push_back(std::move(*step));
  }
  return steps;
}

std::optional<Script> LoadScript(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text;
  bool failed = file == nullptr;
  if (file != nullptr) {
    char buffer[4096];
    std::size_t n = 0;
    while (text.size() <= kMaxScriptBytes && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      text.append(buffer, n);
    }
    failed = std::ferror(file) != 0;  // a directory opens but cannot be read
    std::fclose(file);
  }
  if (failed) {
    error = "cannot read script " + path;
    return std::nullopt;
  }
  if (text.size() > kMaxScriptBytes) {
    error = "script " + path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
    return std::nullopt;
  }
  ScriptError bad;
  auto steps = ParseScript(text, bad);
  if (!steps) {
    error = path + ":" + std::to_string(bad.line) + ": " + bad.reason;
    return std::nullopt;
  }
  return Script{path, std::move(*steps)};
}

std::string InspectLine(const std::string& name, Vector2 screenSize) {
  GameObject* obj = FindByName(name, true);
  std::string line = "{\"inspect\": " + JsonString(name) + ", \"found\": " + (obj != nullptr ? "true" : "false");
  if (obj == nullptr) {
    return line + R"(, "active": false, "text": null, "clickable": false, "rect": [0, 0, 0, 0]})";
  }
  const Text* text = obj->GetComponentInChildren<Text>(true);
  Vector3 corners[4];
  obj->transform().GetWorldCorners(corners);
  Vector2 lo = ScreenToScriptPoint(corners[0].xy(), screenSize);
  Vector2 hi = lo;
  for (const Vector3& c : corners) {
    const Vector2 p = ScreenToScriptPoint(c.xy(), screenSize);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  line += std::string(", \"active\": ") + (obj->activeInHierarchy() ? "true" : "false");
  line += ", \"text\": " + (text != nullptr ? JsonString(text->text) : std::string("null"));
  line += std::string(", \"clickable\": ") + (IsClickable(*obj) ? "true" : "false");
  line += ", \"rect\": [" + JsonNumber(lo.x) + ", " + JsonNumber(lo.y) + ", " + JsonNumber(hi.x - lo.x) + ", " +
          JsonNumber(hi.y - lo.y) + "]}";
  return line;
}

Vector2 ScriptPointToScreen(Vector2 point, Vector2 screenSize) {
  // The game keeps its proportions, centred: a script point lands on the same spot of the
  // game in a screen of any shape.
  const float scale = std::min(screenSize.x / kScriptWindowSize.x, screenSize.y / kScriptWindowSize.y);
  const Vector2 margin{(screenSize.x - kScriptWindowSize.x * scale) / 2,
                       (screenSize.y - kScriptWindowSize.y * scale) / 2};
  return {margin.x + point.x * scale, margin.y + (kScriptWindowSize.y - point.y) * scale};
}

int RunScript(const Script& script, ScriptHost& host, Vector2 screenSize, std::ostream& out, std::ostream& err) {
  World& world = World::Current();
  auto fail = [&](const ScriptStep& step, const std::string& reason) {
    err << "quarrow: " << script.path << ":" << step.line << ": " << reason << '\n';
    return 1;
  };
  auto tapAt = [&](Vector2 p) {
    world.PostPointer(PointerAction::Down, p);
    host.Frame();
    world.PostPointer(PointerAction::Up, p);
    host.Frame();
  };
  for (const ScriptStep& step : script.steps) {
    if (host.QuitRequested()) {
      break;
    }
    switch (step.op) {
      case ScriptOp::Frames:
        for (long i = 0; i < step.count && !host.QuitRequested(); ++i) {
          host.Frame();
        }
        break;
      case ScriptOp::Type:
        world.PostText(step.argument);
        host.Frame();
        break;
      case ScriptOp::Key:
        world.PostKey(step.key, true);
        host.Frame();
        world.PostKey(step.key, false);
        host.Frame();
        break;
      case ScriptOp::Tap:
        tapAt(ScriptPointToScreen(step.from, screenSize));
        break;
      case ScriptOp::Drag: {
        const Vector2 a = ScriptPointToScreen(step.from, screenSize);
        const Vector2 b = ScriptPointToScreen(step.to, screenSize);
        world.PostPointer(PointerAction::Down, a);
        host.Frame();
        for (long i = 1; i <= step.count; ++i) {
          const float t = static_cast<float>(i) / static_cast<float>(step.count);
          world.PostPointer(PointerAction::Move, a + (b - a) * t);
          host.Frame();
        }
        world.PostPointer(PointerAction::Up, b);
        host.Frame();
        break;
      }
      case ScriptOp::Click:
      case ScriptOp::ClickIfShown: {
        GameObject* target = FindActiveByName(step.argument);
        if (target == nullptr && step.op == ScriptOp::ClickIfShown) {
          // The frames a click takes, so that the script's timing does not depend on it.
          host.Frame();
          host.Frame();
          break;
        }
        if (target == nullptr) {
          return fail(step, "no active object named " + step.argument);
        }
        tapAt(Centre(*target));
        break;
      }
      case ScriptOp::TapCell: {
        const BaseGameController* board = FindObjectOfType<BaseGameController>();
        const GameObject* field = board != nullptr ? board->fieldTransform.Get() : nullptr;
        if (field == nullptr) {
          return fail(step, "no board to tap");
        }
        const Vector2Int n = board->bricksCount;
        if (step.cell.x >= n.x || step.cell.y >= n.y) {
          return fail(step, "no cell " + std::to_string(step.cell.x) + " " + std::to_string(step.cell.y) +
                                " on a board of " + std::to_string(n.x) + " x " + std::to_string(n.y));
        }
        Vector3 corners[4];
        field->transform().GetWorldCorners(corners);
        const Vector2 origin = corners[0].xy();
        const Vector2 right = corners[3].xy() - origin;
        const Vector2 up = corners[1].xy() - origin;
        const float fx = (static_cast<float>(step.cell.x) + 0.5F) / static_cast<float>(n.x);
        const float fy = (static_cast<float>(step.cell.y) + 0.5F) / static_cast<float>(n.y);
        tapAt(origin + right * fx + up * fy);
        break;
      }
      case ScriptOp::Inspect:
        out << InspectLine(step.argument, screenSize) << '\n';
        out.flush();
        break;
      case ScriptOp::Screenshot: {
        std::string error;
        if (!host.Screenshot(step.argument, error)) {
          return fail(step, error);
        }
        break;
      }
      case ScriptOp::Dump: {
        const KeyValueStore* store = PlayerPrefs::Store();
        out << (store != nullptr ? store->DumpJson() : std::string("{}")) << '\n';
        out.flush();
        break;
      }
      case ScriptOp::Crash:
        // Ends the process at once, as a crash or a power cut would: nothing is flushed,
        // closed or saved on the way out.
        std::raise(SIGKILL);
        break;
    }
  }
  return 0;
}

}  // namespace quarrow
