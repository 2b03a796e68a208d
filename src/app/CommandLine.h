#pragma once
// The command line: parsing into Options, the data directory, and the whole of main() apart
// from the front ends, so that tests can run it.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Options.h"

namespace quarrow {

// What the command line reads from the process environment, gathered once so that parsing
// is a pure function of it.
struct CommandLineEnvironment {
  std::string xdgDataHome;      // $XDG_DATA_HOME ("" when unset)
  std::string home;             // $HOME, else the password database's home
  std::string assetsDirEnv;     // $QUARROW_ASSETS_DIR ("" when unset)
  std::string executableDir;    // folder of the running binary
  std::string sourceAssetsDir;  // assets/ of the source tree the binary was built from

  [[nodiscard]] static CommandLineEnvironment FromProcess(const char* argv0);
};

enum class Command { Play, Store, Help, Version };

struct ParseResult {
  Command command = Command::Play;
  Options options;
  // One line without the "quarrow: " prefix; empty when the command line was understood.
  std::string error;
  [[nodiscard]] bool Ok() const { return error.empty(); }
};

// Status of a command line that was not understood.
inline constexpr int kUsageExitStatus = 2;

// args excludes the program name.
[[nodiscard]] ParseResult ParseCommandLine(const std::vector<std::string>& args, const CommandLineEnvironment& env);

[[nodiscard]] std::string UsageText();
[[nodiscard]] std::string VersionText();  // "quarrow <version>"

// Creates dir when needed and checks that files can be written in it. On failure fills
// error with one line (without the "quarrow: " prefix).
[[nodiscard]] bool PrepareDataDir(const std::string& dir, std::string& error);

// The key-value store's file in a data directory.
[[nodiscard]] std::string StoreFilePath(const std::string& dataDir);
// <dataDir>/cloud: the cloud folder when --cloud-dir is not given.
[[nodiscard]] std::string DefaultCloudDir(const std::string& dataDir);

// main() without the front ends: parses, prints help or version, runs a store command, or
// calls play with the options once the script (if any) has been read and the data directory
// is ready. Returns the exit status.
// Exceptions from play are reported as one line and give status 1.
using PlayFunction = std::function<int(const Options&)>;
int RunCommandLine(const std::vector<std::string>& args, const CommandLineEnvironment& env, std::ostream& out,
                   std::ostream& err, const PlayFunction& play);

}  // namespace quarrow
