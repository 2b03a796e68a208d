#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/KeyValueStore.h"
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
    static constexpr std::pair<std::string_view, KeyCode> kKeys[] = {{"left", KeyCode::LeftArrow},
                                                                     {"right", KeyCode::RightArrow},
                                                                     {"down", KeyCode::DownArrow},
                                                                     {"escape", KeyCode::Escape}};
    bool found = false;
    for (const auto& [name, code] : kKeys) {
      if (w.size() == 2 && w[1] == name) {
        step.key = code;
        found = true;
      }
    }
    if (!found) {
      reason = "key needs one of left, right, down, escape";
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
  } else if (cmd == "click" || cmd == "screenshot") {
    if (rest.empty()) {
      reason = cmd == "click" ? "click needs an object name" : "screenshot needs a file name";
      return std::nullopt;
    }
    step.op = cmd == "click" ? ScriptOp::Click : ScriptOp::Screenshot;
    step.argument = std::string(rest);
  } else if (cmd == "dump") {
    if (w.size() != 1) {
      reason = "dump takes no arguments";
      return std::nullopt;
    }
    step.op = ScriptOp::Dump;
  } else {
    reason = "unknown command \"" + std::string(cmd) + "\"";
    return std::nullopt;
  }
  return step;
}

GameObject* FindActiveByName(const std::string& name) {
  GameObject* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (found == nullptr && o.name == name) {
      found = &o;
    }
  });
  return found;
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
    case ScriptOp::Click:
      return 2;
    case ScriptOp::Screenshot:
    case ScriptOp::Dump:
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
      case ScriptOp::Click: {
        GameObject* target = FindActiveByName(step.argument);
        if (target == nullptr) {
          return fail(step, "no active object named " + step.argument);
        }
        Vector3 corners[4];
        target->transform().GetWorldCorners(corners);
        const Vector3 sum = corners[0] + corners[1] + corners[2] + corners[3];
        tapAt(Vector2{sum.x / 4, sum.y / 4});
        break;
      }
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
    }
  }
  return 0;
}

}  // namespace quarrow
