/*
 * Sends each log line to stderr, to an optional file and to every live LogCapture. One
 * process-wide state, created on first use, holds the echo threshold, the open file and the
 * capture list. Its mutex is held for the whole of a write, so lines from different threads come
 * out whole and in the same order at each destination. Captures add themselves to the list on
 * construction and leave it on destruction.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace quarrow {

// Declared outside the unnamed namespace so that it is the function LogCapture names as its
// friend; a file-local one could not reach lines_.
void AppendToCaptures(LogLevel level, std::string_view text);

namespace {

struct LogState {
  std::recursive_mutex mutex;  // recursive: a failing SetLogFile logs while holding it
  LogLevel echoLevel = LogLevel::Info;
  std::FILE* file = nullptr;  // opened close-on-exec: started programs do not inherit it
  std::vector<LogCapture*> captures;
};

LogState& State() {
  static LogState state;
  return state;
}

std::string_view Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "[info] ";
    case LogLevel::Warning:
      return "[warning] ";
    case LogLevel::Error:
      return "[error] ";
  }
  return "[info] ";
}

}  // namespace

// Takes no lock itself: Write calls it with the mutex held.
void AppendToCaptures(LogLevel level, std::string_view text) {
  for (LogCapture* capture : State().captures) {
    capture->lines_.push_back({level, std::string(text)});
  }
}

namespace Debug {

void Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  std::string line(Prefix(level));
  line.append(text);
  line.push_back('\n');
  if (level >= state.echoLevel) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  if (state.file != nullptr) {
    std::fwrite(line.data(), 1, line.size(), state.file);
    std::fflush(state.file);  // a crash right after must not lose the line
  }
  // Captures get the bare text, without prefix or newline, whatever the echo level.
  AppendToCaptures(level, text);
}

void Log(std::string_view text) { Write(LogLevel::Info, text); }
void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { Write(LogLevel::Error, text); }

void SetEchoLevel(LogLevel level) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  state.echoLevel = level;
}

void SetLogFile(const std::string& path) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  if (state.file != nullptr) {
    std::fclose(state.file);
    state.file = nullptr;
  }
  if (path.empty()) {
    return;
  }
  state.file = std::fopen(path.c_str(), "ae");  // "e": O_CLOEXEC
  if (state.file == nullptr) {
    // Saved first, because building the message may change errno.
    const int reason = errno;
    // Re-enters Write on this thread with file null, so the warning reaches only stderr and the
    // captures.
    LogWarning("cannot open log file " + path + ": " + std::strerror(reason));
  }
}

}  // namespace Debug

LogCapture::LogCapture() {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  state.captures.push_back(this);
}

LogCapture::~LogCapture() {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  std::erase(state.captures, this);
}

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [text](const LogLine& line) { return line.text.find(text) != std::string::npos; });
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [level](const LogLine& line) { return line.level == level; }));
}

}  // namespace quarrow
