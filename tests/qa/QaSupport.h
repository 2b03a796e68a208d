#pragma once
// Shared by the quality tests: private directories, the quarrow binary run as a child
// process, direct access to a data directory's store, the real start-up in this process,
// and whether this build runs under the sanitizers (which makes everything slower).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Options.h"
#include "app/Startup.h"
#include "board/GameController_Quarrow.h"
#include "common/TempDir.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

extern char** environ;

namespace quarrow::qa {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

inline constexpr const char* kGameId = "Corvane";
inline constexpr Vector2Int kSpawnCell{2, 7};

using test::TempDir;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The quarrow binary: $QUARROW_BINARY, else the one beside this test program.
inline std::string QuarrowBinary() {
  if (const char* env = std::getenv("QUARROW_BINARY"); env != nullptr && *env != '\0') {
    return env;
  }
  std::error_code ec;
  return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "quarrow").string();
}

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// A quarrow child process with its output going to files in `outputDir`. Extra
// environment entries ("NAME=value") override the inherited ones.
class QuarrowProcess {
 public:
  QuarrowProcess(const std::vector<std::string>& args, const fs::path& outputDir,
                 const std::vector<std::string>& extraEnv = {})
      : outPath_(outputDir / "stdout.txt"), errPath_(outputDir / "stderr.txt") {
    std::vector<std::string> argv{QuarrowBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry(*e);
      const std::string name = entry.substr(0, entry.find('='));
      bool overridden = false;
      for (const std::string& extra : extraEnv) {
        overridden = overridden || extra.substr(0, extra.find('=')) == name;
      }
      if (!overridden) {
        env.push_back(entry);
      }
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argp;
    for (std::string& a : argv) {
      argp.push_back(a.data());
    }
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) {
      envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = 0;
      throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
  }
  ~QuarrowProcess() {
    if (pid_ != 0) {
      kill(pid_, SIGKILL);
      (void)Wait();
    }
  }
  QuarrowProcess(const QuarrowProcess&) = delete;
  QuarrowProcess& operator=(const QuarrowProcess&) = delete;

  void Kill() {
    if (pid_ != 0) {
      kill(pid_, SIGKILL);
    }
  }
  Outcome Wait() {
    if (pid_ != 0) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      Finish(status);
    }
    outcome_.out = ReadFile(outPath_);
    outcome_.err = ReadFile(errPath_);
    return outcome_;
  }

 private:
  void Finish(int status) {
    outcome_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = 0;
  }
  fs::path outPath_;
  fs::path errPath_;
  pid_t pid_ = 0;
  Outcome outcome_;
};

// Runs quarrow to its end.
inline Outcome RunQuarrow(const std::vector<std::string>& args, const fs::path& outputDir,
                          const std::vector<std::string>& extraEnv = {}) {
  return QuarrowProcess(args, outputDir, extraEnv).Wait();
}

inline std::string StorePath(const fs::path& dataDir) { return StoreFilePath(dataDir.string()); }

// Every entry of a data directory's store, opened the way the game opens it.
inline std::map<std::string, StoreValue> ReadStore(const fs::path& dataDir, std::string& error) {
  std::map<std::string, StoreValue> entries;
  auto store = KeyValueStore::Open(StorePath(dataDir), error);
  if (!store) {
    return entries;
  }
  for (StoreEntry& e : store->All()) {
    entries.emplace(std::move(e.key), std::move(e.value));
  }
  return entries;
}

// The game as quarrow starts it (file-backed store, assets, game scene) in this process,
// with information lines kept out of the test output. Ending it forgets the process-wide
// records, as the end of a process would. Offline unless given a cloud folder.
class InProcessGame {
 public:
  explicit InProcessGame(const fs::path& dataDir, std::uint64_t seed = 1, const fs::path& cloudDir = {}) {
    Debug::SetEchoLevel(LogLevel::Warning);
    options_.dataDir = dataDir.string();
    options_.assetsDir = QUARROW_SOURCE_ASSETS_DIR;
    options_.headless = true;
    options_.seed = seed;
    options_.offline = cloudDir.empty();
    options_.cloudDir = cloudDir.string();
    std::ostringstream err;
    session_ = StartGame(options_, 540, 960, err);
    error_ = err.str();
    if (session_) {
      session_->world->Tick(kFrame);  // Start: the board restores or begins its game
    }
  }
  ~InProcessGame() {
    session_.reset();
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
    Debug::SetEchoLevel(LogLevel::Info);
  }
  InProcessGame(const InProcessGame&) = delete;
  InProcessGame& operator=(const InProcessGame&) = delete;

  static constexpr float kFrame = 1.0F / 60;

  [[nodiscard]] bool Started() const { return session_ != nullptr; }
  [[nodiscard]] const std::string& StartError() const { return error_; }
  [[nodiscard]] World& world() { return *session_->world; }
  [[nodiscard]] KeyValueStore& store() { return *session_->store; }
  void Frame() { session_->world->Tick(kFrame); }
  // Pressed in one frame, released in the next, as a script's `key` does.
  void Key(KeyCode key) {
    world().PostKey(key, true);
    Frame();
    world().PostKey(key, false);
    Frame();
  }
  [[nodiscard]] static GameController_Quarrow* Board() { return FindObjectOfType<GameController_Quarrow>(); }
  [[nodiscard]] static GameStateQuarrow* Record() {
    return UserProgress::Current().GetGameState<GameStateQuarrow>(kGameId);
  }

 private:
  Options options_;
  std::unique_ptr<GameSession> session_;
  std::string error_;
};

}  // namespace quarrow::qa
