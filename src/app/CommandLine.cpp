/*
 * Turns the program's arguments and a snapshot of the process environment into checked options,
 * and then acts on them. Parsing reads only its two inputs, apart from the look for an assets
 * folder, and stops at the first problem, which it reports as a single line. The run step then
 * goes from the cheapest work to the most lasting: help and version, reading the script, preparing
 * the data directory, and last the store command or the game. Keep that order, because it lets bad
 * input be refused before anything is created on disk.
 */
#include "app/CommandLine.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>

#include "app/Script.h"
#include "app/StoreCommand.h"
#include "platform/KeyValueStore.h"

// The parser is written by hand: the grammar is small and a parsing library would be one
// more dependency for a dozen lines.

namespace quarrow {

namespace fs = std::filesystem;

namespace {

// The largest screens made: 8K, 7680 x 4320, either way up.
constexpr int kMaxWindowSide = 7680;
// The side limit alone would let 7680x7680 through, which is 58,982,400 pixels against the
// 33,177,600 allowed here.
constexpr long kMaxWindowPixels = 7680L * 4320L;
constexpr int kMaxFrames = 100'000'000;

// An unset variable and one set to nothing both come back as "", so the callers below need just
// one test for "not given".
std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Whole-text decimal parse; no sign for unsigned types, no spaces, no trailing bytes.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars is content with a valid prefix: "60fps" gives 60 with ptr at the 'f', so the
  // comparison with end is what refuses it. A number too large for T is reported through ec.
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

// Splits at the first 'x', so in "540x960x2" the height text is "960x2" and fails as a number. An
// empty side, as in "x960", fails in the same way.
std::optional<std::pair<int, int>> ParseSize(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) {
    return std::nullopt;
  }
  const auto width = ParseNumber<int>(text.substr(0, x));
  const auto height = ParseNumber<int>(text.substr(x + 1));
  // The order matters: the optionals are tested before they are read, and the sides are bounded
  // before they are multiplied. 4320x7680 just fits the area, while 7680x4321 passes the side
  // checks and is refused by the last one.
  if (!width || !height || *width < 1 || *height < 1 || *width > kMaxWindowSide || *height > kMaxWindowSide ||
      static_cast<long>(*width) * *height > kMaxWindowPixels) {
    return std::nullopt;
  }
  return std::pair{*width, *height};
}

// Returns "" when neither variable helps. That is not an error yet: PrepareDataDir reports it, so
// help and version still work without a home directory.
std::string DefaultDataDir(const CommandLineEnvironment& env) {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  if (!env.xdgDataHome.empty() && fs::path(env.xdgDataHome).is_absolute()) {
    return (fs::path(env.xdgDataHome) / "quarrow").string();
  }
  if (!env.home.empty()) {
    return (fs::path(env.home) / ".local" / "share" / "quarrow").string();
  }
  return "";
}

// The first source that applies wins. The environment variable and the final fallback are returned
// unchecked; only the folders near the binary have to exist to be chosen.
std::string FindAssetsDir(const CommandLineEnvironment& env) {
  if (!env.assetsDirEnv.empty()) {
    return env.assetsDirEnv;
  }
  if (!env.executableDir.empty()) {
    std::error_code ec;
    const fs::path exeDir(env.executableDir);
    // Installed beside the binary, or the binary sits in build/<type>/ of the source tree.
    for (const fs::path& candidate : {exeDir / "assets", exeDir / ".." / ".." / "assets"}) {
      // The overload with an error code does not throw, so a folder that cannot be examined counts
      // as absent and the search goes on.
      if (fs::is_directory(candidate, ec)) {
        // Folds the ".." steps away by text alone: /src/build/debug/../../assets becomes
        // /src/assets.
        return candidate.lexically_normal().string();
      }
    }
  }
  return env.sourceAssetsDir;
}

}  // namespace

CommandLineEnvironment CommandLineEnvironment::FromProcess(const char* argv0) {
  CommandLineEnvironment env;
  env.xdgDataHome = EnvOrEmpty("XDG_DATA_HOME");
  env.home = EnvOrEmpty("HOME");
  // Runs for an empty HOME as well as an unset one. If the password database has no entry either,
  // home stays "".
  if (env.home.empty()) {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
      env.home = entry->pw_dir;
    }
  }
  env.assetsDirEnv = EnvOrEmpty("QUARROW_ASSETS_DIR");
  std::error_code ec;
  // The link names the running binary even when the shell found it through PATH, which argv0 would
  // not reveal.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    env.executableDir = exe.parent_path().string();
  } else if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) {
    // Reached only if the link cannot be read. A bare program name without a slash says nothing
    // about its folder, so executableDir then stays empty and FindAssetsDir skips the folders
    // beside the binary.
    env.executableDir = fs::absolute(argv0, ec).parent_path().string();
  }
  env.sourceAssetsDir = QUARROW_SOURCE_ASSETS_DIR;
  return env;
}

// Reads the arguments from left to right, and a repeated option overrides the earlier one: "--seed
// 1 --seed 2" leaves 2. Rules that involve two options wait until the loop is over, so the options
// may come in any order.
ParseResult ParseCommandLine(const std::vector<std::string>& args, const CommandLineEnvironment& env) {
  ParseResult result;
  Options& options = result.options;
  bool help = false;
  bool version = false;
  bool store = false;
  // Kept apart from options because the defaults are worked out after the loop, and the default
  // cloud folder depends on the final data directory.
  std::optional<std::string> dataDir;
  std::optional<std::string> cloudDir;
  std::string firstGameOption;  // an option that makes no sense with `store`
  std::string firstHeadlessOption;
  std::string windowOption;

  // Hands back a copy of result as it stands, so the options in a failed result may be half
  // filled; callers must test Ok() first.
  const auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };

  // The word "store" ends option parsing. What follows belongs to the store command even if it
  // starts with "--", so --data-dir has to come before it.
  for (std::size_t i = 0; i < args.size() && !store; ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      if (arg == "store") {
        store = true;
        options.storeArgs.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        continue;
      }
      return fail(arg.starts_with("-") ? "unknown option: " + arg : "unexpected argument: " + arg);
    }

    // "--name value" or "--name=value".
    const std::size_t equals = arg.find('=');
    // Only the first '=' splits, so a value may contain more of them. "--script=" gives a value
    // that is present but empty, which the checks further down refuse as invalid rather than
    // missing.
    const std::string name = arg.substr(0, equals);
    std::optional<std::string> inlineValue;
    if (equals != std::string::npos) {
      inlineValue = arg.substr(equals + 1);
    }

    // The option's value, or nullopt when it is missing.
    const auto takeValue = [&]() -> std::optional<std::string> {
      if (inlineValue) {
        return inlineValue;
      }
      // A following argument that starts with "--" is taken for the next option, so "--script
      // --headless" reports a missing value; such a value can still be given with '='. A single
      // dash is accepted, so "--seed -5" is reported as an invalid number.
      if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
        // Moves the loop's own index, so that the value is not read again as an argument.
        return args[++i];
      }
      return std::nullopt;
    };

    if (name == "--help" || name == "--version" || name == "--headless" || name == "--offline") {
      if (inlineValue) {
        return fail(name + " takes no value");
      }
      if (name == "--help") {
        help = true;
      } else if (name == "--version") {
        version = true;
      } else if (name == "--offline") {
        options.offline = true;
        if (firstGameOption.empty()) {
          firstGameOption = name;
        }
      } else {
        options.headless = true;
        if (firstGameOption.empty()) {
          firstGameOption = name;
        }
      }
      continue;
    }

    // Names are checked before the value is taken; otherwise a misspelt last option would be
    // reported as lacking a value.
    if (name != "--data-dir" && name != "--seed" && name != "--size" && name != "--frames" && name != "--script" &&
        name != "--screenshot" && name != "--ads" && name != "--cloud-dir" && name != "--renderer") {
      return fail("unknown option: " + name);
    }
    const std::optional<std::string> value = takeValue();
    if (!value) {
      return fail("missing value for " + name);
    }
    const auto invalid = [&](const char* expected) {
      return fail("invalid value for " + name + ": \"" + *value + "\" (expected " + expected + ")");
    };
    // Of the options with a value, --data-dir alone goes with the store command. The first of the
    // others is remembered so that the error can name it.
    if (name != "--data-dir" && firstGameOption.empty()) {
      firstGameOption = name;
    }

    if (name == "--data-dir") {
      if (value->empty()) {
        return invalid("a directory");
      }
      dataDir = *value;
    } else if (name == "--cloud-dir") {
      if (value->empty()) {
        return invalid("a directory");
      }
      cloudDir = *value;
    } else if (name == "--seed") {
      const auto seed = ParseNumber<std::uint64_t>(*value);
      if (!seed) {
        return invalid("a non-negative integer");
      }
      options.seed = *seed;
    } else if (name == "--ads") {
      if (*value == "house") {
        options.ads = AdsMode::House;
      } else if (*value == "none") {
        options.ads = AdsMode::None;
      } else if (*value == "fail") {
        options.ads = AdsMode::Fail;
      } else {
        return invalid("house, none or fail");
      }
    } else if (name == "--size") {
      const auto size = ParseSize(*value);
      if (!size) {
        return invalid("WIDTHxHEIGHT, each 1 to 7680 and at most 7680x4320 in area, e.g. 540x960");
      }
      options.width = size->first;
      options.height = size->second;
    } else if (name == "--renderer") {
      const auto renderer = ParseRendererChoice(*value);
      if (!renderer) {
        return invalid("auto, software or gpu");
      }
      options.renderer = *renderer;
      windowOption = name;
    } else {
      // What remains is --frames, --script and --screenshot. They are only noted here, since
      // --headless may still follow.
      if (firstHeadlessOption.empty()) {
        firstHeadlessOption = name;
      }
      if (name == "--frames") {
        const auto frames = ParseNumber<int>(*value);
        if (!frames || *frames < 1 || *frames > kMaxFrames) {
          return invalid("a positive number of frames");
        }
        options.frames = *frames;
      } else if (value->empty()) {
        return invalid("a file");
      } else if (name == "--script") {
        options.scriptPath = *value;
      } else {
        options.screenshotPath = *value;
      }
    }
  }

  // These checks also apply beside --help, so "--help --frames 5" is an error, not a request for
  // the text.
  if (store) {
    if (!firstGameOption.empty()) {
      return fail(firstGameOption + " cannot be used with store");
    }
    if (std::string problem = CheckStoreArgs(options.storeArgs); !problem.empty()) {
      return fail(std::move(problem));
    }
  } else if (!firstHeadlessOption.empty() && !options.headless) {
    return fail(firstHeadlessOption + " needs --headless");
  } else if (!windowOption.empty() && options.headless) {
    return fail(windowOption + " cannot be used with --headless");
  }

  // The data directory must be settled first: with --data-dir /tmp/a and no --cloud-dir, the cloud
  // folder becomes /tmp/a/cloud.
  options.dataDir = dataDir ? *dataDir : DefaultDataDir(env);
  options.cloudDir = cloudDir ? *cloudDir : DefaultCloudDir(options.dataDir);
  options.assetsDir = FindAssetsDir(env);
  // Help wins over version, and both win over store. If none was given, the command stays Play,
  // the default of ParseResult.
  if (help) {
    result.command = Command::Help;
  } else if (version) {
    result.command = Command::Version;
  } else if (store) {
    result.command = Command::Store;
  }
  return result;
}

// The limits are written out by hand here and in the --size error, so a change to kMaxWindowSide
// or kMaxWindowPixels has to be repeated in both texts.
std::string UsageText() {
  return "Usage:\n"
         "  quarrow [--data-dir DIR] [--cloud-dir DIR | --offline] [--seed N] [--size WxH]\n"
         "          [--ads house|none|fail] [--renderer auto|software|gpu]\n"
         "          [--headless [--frames N] [--script FILE] [--screenshot FILE]]\n"
         "  quarrow [--data-dir DIR] store dump | get KEY | set KEY VALUE | set-int KEY N | "
         "delete KEY\n"
         "  quarrow --help | --version\n"
         "\n"
         "Options:\n"
         "  --data-dir DIR     where the game keeps its data (default: $XDG_DATA_HOME/quarrow,\n"
         "                     else ~/.local/share/quarrow)\n"
         "  --cloud-dir DIR    the cloud folder that holds the player's saved games (default:\n"
         "                     <data dir>/cloud); two data directories on one folder are two\n"
         "                     devices of one player\n"
         "  --offline          do not sign in to the cloud folder; everything stays local\n"
         "  --seed N           seed of the random numbers, for a repeatable game\n"
         "  --size WxH         window size in pixels (default 540x960; at most 7680 a side and\n"
         "                     7680x4320 in area)\n"
         "  --renderer R       how the window draws: auto (default) uses the accelerated renderer\n"
         "                     only on a real GPU and else the game's own painter; software\n"
         "                     always paints; gpu always takes the accelerated renderer\n"
         "  --ads MODE         the ads: house (default: the game's own offline ads), none\n"
         "                     (nothing ever loads) or fail (every load fails and is logged)\n"
         "  --headless         run without a window or sound, at a fixed 60 frames a second\n"
         "  --frames N         with --headless: frames to run when there is no script (default 1)\n"
         "  --script FILE      with --headless: play the steps in FILE (at most 4 MiB,\n"
         "                     100000 lines and 10000000 frames in all)\n"
         "  --screenshot FILE  with --headless: save the last frame as a PNG\n"
         "  --help             show this text\n"
         "  --version          show the version\n"
         "\n"
         "store:\n"
         "  dump               print every stored entry as one JSON object\n"
         "  get KEY            print the value stored under KEY\n"
         "  set KEY VALUE      store the text VALUE under KEY\n"
         "  set-int KEY N      store the integer N under KEY\n"
         "  delete KEY         remove KEY\n";
}

std::string VersionText() { return std::string("quarrow ") + QUARROW_VERSION; }

bool PrepareDataDir(const std::string& dir, std::string& error) {
  if (dir.empty()) {
    error = "no data directory: HOME is not set; pass --data-dir DIR";
    return false;
  }
  std::error_code ec;
  // Creates missing parents too, and does not count a directory that already exists as an error.
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    error =
        "cannot create data directory " + dir + ": " + (ec ? ec.message() : std::string("a file of that name exists"));
    return false;
  }
  // Permissions, read-only mounts and quotas all show in one real attempt.
  const fs::path probe = fs::path(dir) / (".write-test-" + std::to_string(getpid()));
  // O_EXCL makes the call fail rather than open an existing file, and the process id in the name
  // keeps two copies starting together from colliding.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write in data directory " + dir + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::string StoreFilePath(const std::string& dataDir) { return (fs::path(dataDir) / "prefs.sqlite3").string(); }

std::string DefaultCloudDir(const std::string& dataDir) {
  // An empty directory must stay empty: joining it with "cloud" would give a relative path in
  // whatever folder the program was started from.
  return dataDir.empty() ? std::string() : (fs::path(dataDir) / "cloud").string();
}

// The status is 2 for a command line or script that is refused and 1 for a failure while preparing
// or running; otherwise it is what the store command or play returns.
int RunCommandLine(const std::vector<std::string>& args, const CommandLineEnvironment& env, std::ostream& out,
                   std::ostream& err, const PlayFunction& play) {
  try {
    ParseResult parsed = ParseCommandLine(args, env);
    if (!parsed.Ok()) {
      err << "quarrow: " << parsed.error << '\n';
      return kUsageExitStatus;
    }
    if (parsed.command == Command::Help) {
      out << UsageText();
      return 0;
    }
    if (parsed.command == Command::Version) {
      out << VersionText() << '\n';
      return 0;
    }
    std::string error;
    // A script that cannot be played is bad input too: refused before the data directory
    // is touched.
    if (!parsed.options.scriptPath.empty()) {
      // Never happens together with store, because the parser refuses --script there.
      std::optional<Script> script = LoadScript(parsed.options.scriptPath, error);
      if (!script) {
        err << "quarrow: " << error << '\n';
        return kUsageExitStatus;
      }
      parsed.options.script = std::make_shared<const Script>(std::move(*script));
    }
    if (!PrepareDataDir(parsed.options.dataDir, error)) {
      err << "quarrow: " << error << '\n';
      return 1;
    }
    if (parsed.command == Command::Store) {
      const std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(StoreFilePath(parsed.options.dataDir), error);
      if (!store) {
        err << "quarrow: " << error << '\n';
        return 1;
      }
      return RunStoreCommand(parsed.options.storeArgs, *store, out, err);
    }
    // Set only on this path, once PrepareDataDir has succeeded, so that play can tell the
    // directory has been checked.
    parsed.options.dataDirPrepared = true;
    return play(parsed.options);
  } catch (const std::exception& e) {
    err << "quarrow: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace quarrow
