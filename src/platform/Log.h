#pragma once
// Engine log: information, warning and error lines. Lines go to stderr (and to an
// optional file); tests capture them with LogCapture.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Lines below this level are not echoed to stderr (they still reach captures and the
// log file). Default: Info (everything is echoed).
void SetEchoLevel(LogLevel level);
// Appends every line to this file as well; empty path closes it.
void SetLogFile(const std::string& path);
}  // namespace Debug

// Records every line written while it is alive (captures nest; each sees all lines).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<LogLine>& Lines() const { return lines_; }
  // True when some captured line contains text.
  [[nodiscard]] bool Contains(std::string_view text) const;
  [[nodiscard]] int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  friend void AppendToCaptures(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

}  // namespace quarrow
