/*
 * Checks the command line at two levels. The first tests hand arguments and a made-up environment
 * to ParseCommandLine and look at the options or the error text. The fixture tests go through
 * RunCommandLine with real files in a temporary folder, and a callback stands in for the game,
 * recording the options it is given. Together they pin down the exit statuses: 0 for success, 2
 * for bad input, 1 for a failure while preparing or playing, and otherwise the status returned by
 * play.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/Script.h"
#include "common/TempDir.h"
#include "platform/KeyValueStore.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Fixed paths keep the expected results independent of the machine's own variables. The assets
// variable and the executable directory stay unset, so the assets directory falls back to the
// source tree.
CommandLineEnvironment TestEnvironment() {
  CommandLineEnvironment env;
  env.xdgDataHome = "/xdg";
  env.home = "/home/player";
  env.sourceAssetsDir = "/src/assets";
  return env;
}

// What parsing no arguments in TestEnvironment must give. Fields not named here keep the defaults
// of Options, and the cloud directory is derived from the data directory.
Options DefaultOptions() {
  Options o;
  o.dataDir = "/xdg/quarrow";
  o.cloudDir = "/xdg/quarrow/cloud";
  o.assetsDir = "/src/assets";
  return o;
}

// Compares field by field so that a failure names the option that differs. A new option needs a
// line here, or the tables below will not notice it.
void ExpectSameOptions(const Options& got, const Options& want) {
  EXPECT_EQ(got.dataDir, want.dataDir);
  EXPECT_EQ(got.seed, want.seed);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  EXPECT_EQ(got.headless, want.headless);
  EXPECT_EQ(got.frames, want.frames);
  EXPECT_EQ(got.scriptPath, want.scriptPath);
  EXPECT_EQ(got.screenshotPath, want.screenshotPath);
  EXPECT_EQ(got.assetsDir, want.assetsDir);
  EXPECT_EQ(got.storeArgs, want.storeArgs);
  EXPECT_EQ(got.ads, want.ads);
  EXPECT_EQ(got.cloudDir, want.cloudDir);
  EXPECT_EQ(got.offline, want.offline);
  EXPECT_EQ(got.renderer, want.renderer);
}

std::string Join(const Args& args) {
  std::string text;
  for (const std::string& a : args) {
    text += (text.empty() ? "" : " ") + a;
  }
  return text;
}

// Each case states only how it departs from the defaults, yet the full set of options is compared.
// An argument that also disturbs an unrelated option therefore fails.
TEST(CommandLineTest, GoodArgumentsFillTheOptions) {
  struct Case {
    Args args;
    Command command;
    std::function<void(Options&)> change;  // applied to the defaults
  };
  const Case cases[] = {
      {{}, Command::Play, [](Options&) {}},
      {{"--data-dir", "/tmp/q"},
       Command::Play,
       [](Options& o) {
         o.dataDir = "/tmp/q";
         // Moving the data directory moves the cloud directory with it, unless one is given.
         o.cloudDir = "/tmp/q/cloud";
       }},
      {{"--data-dir=rel/dir"},
       Command::Play,
       [](Options& o) {
         // A relative path is kept as written, and the form with an equals sign means the same as
         // two arguments.
         o.dataDir = "rel/dir";
         o.cloudDir = "rel/dir/cloud";
       }},
      {{"--cloud-dir", "/shared/quarrow", "--data-dir", "/a"},
       Command::Play,
       [](Options& o) {
         o.dataDir = "/a";
         // The given cloud directory holds although --data-dir comes later, so the derived default
         // may be filled in only once all arguments are read.
         o.cloudDir = "/shared/quarrow";
       }},
      {{"--offline", "--headless"},
       Command::Play,
       [](Options& o) {
         o.offline = true;
         o.headless = true;
       }},
      {{"--seed", "0"}, Command::Play, [](Options& o) { o.seed = 0; }},
      {{"--seed=18446744073709551615"}, Command::Play, [](Options& o) { o.seed = UINT64_MAX; }},
      {{"--size", "720x1280"},
       Command::Play,
       [](Options& o) {
         o.width = 720;
         o.height = 1280;
       }},
      {{"--size", "4320x7680"},
       Command::Play,
       [](Options& o) {
         // The largest size in this table: 33,177,600 pixels. The refused 7680x4321 has no side
         // above 7680, but 7,680 pixels more.
         o.width = 4320;
         o.height = 7680;
       }},
      {{"--headless"}, Command::Play, [](Options& o) { o.headless = true; }},
      {{"--frames", "120", "--script", "play.txt", "--screenshot", "out.png", "--headless"},
       Command::Play,
       [](Options& o) {
         // --headless comes last here, so the rule that --frames and --screenshot need it has to
         // be checked after the whole line is read.
         o.headless = true;
         o.frames = 120;
         o.scriptPath = "play.txt";
         o.screenshotPath = "out.png";
       }},
      {{"--headless", "--seed", "7", "--size", "1x1", "--data-dir", "d"},
       Command::Play,
       [](Options& o) {
         o.headless = true;
         o.seed = 7;
         o.width = 1;
         o.height = 1;
         o.dataDir = "d";
         o.cloudDir = "d/cloud";
       }},
      {{"--ads", "none"}, Command::Play, [](Options& o) { o.ads = AdsMode::None; }},
      {{"--ads=fail", "--headless"},
       Command::Play,
       [](Options& o) {
         o.ads = AdsMode::Fail;
         o.headless = true;
       }},
      {{"--ads", "house"}, Command::Play, [](Options& o) { o.ads = AdsMode::House; }},
      {{"--renderer", "software"}, Command::Play, [](Options& o) { o.renderer = RendererChoice::Software; }},
      {{"--renderer=gpu"}, Command::Play, [](Options& o) { o.renderer = RendererChoice::Gpu; }},
      {{"--renderer", "auto"}, Command::Play, [](Options& o) { o.renderer = RendererChoice::Auto; }},
      {{"--help"}, Command::Help, [](Options&) {}},
      {{"--version"}, Command::Version, [](Options&) {}},
      {{"--version", "--help"}, Command::Help, [](Options&) {}},
      {{"store", "dump"}, Command::Store, [](Options& o) { o.storeArgs = {"dump"}; }},
      {{"--data-dir", "/d", "store", "get", "PPK_USER_PROGRESS_SAVE_KEY"},
       Command::Store,
       [](Options& o) {
         // Options in front of the verb still count, and --data-dir picks the store to work on.
         o.dataDir = "/d";
         o.cloudDir = "/d/cloud";
         o.storeArgs = {"get", "PPK_USER_PROGRESS_SAVE_KEY"};
       }},
      // After the verb everything is data, even text that looks like an option.
      {{"store", "set", "--seed", "--headless"},
       Command::Store,
       [](Options& o) {
         o.storeArgs = {"set", "--seed", "--headless"};
       }},
      {{"store", "set-int", "IsFirstTimeGS", "-1"},
       Command::Store,
       [](Options& o) {
         // The minus sign makes this a negative number and not an option, because it stands after
         // the verb.
         o.storeArgs = {"set-int", "IsFirstTimeGS", "-1"};
       }},
      {{"store", "delete", "LEVEL_TYPE_SAVE_KEY"},
       Command::Store,
       [](Options& o) {
         o.storeArgs = {"delete", "LEVEL_TYPE_SAVE_KEY"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.args));
    const ParseResult result = ParseCommandLine(c.args, TestEnvironment());
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.command, c.command);
    // Built afresh for each case, so one change cannot leak into the next.
    Options want = DefaultOptions();
    c.change(want);
    ExpectSameOptions(result.options, want);
  }
}

TEST(CommandLineTest, BadArgumentsAreRefusedWithOneLine) {
  struct Case {
    Args args;
    // A part of the message that must appear; the rest of the wording is free to change.
    const char* mention;
  };
  // Many cases sit just past a limit or a rule. 18446744073709551616 is one more than the largest
  // seed accepted above. In "--data-dir --headless" the second option must not be swallowed as a
  // value. "--help --bogus" shows that asking for help does not hide a later mistake, and "--ads
  // House" that values are case-sensitive.
  const Case cases[] = {
      {{"--bogus"}, "unknown option: --bogus"},
      {{"-h"}, "unknown option: -h"},
      {{"play"}, "unexpected argument: play"},
      {{"--seed"}, "missing value for --seed"},
      {{"--data-dir", "--headless"}, "missing value for --data-dir"},
      {{"--data-dir="}, "invalid value for --data-dir"},
      {{"--seed", "-1"}, "invalid value for --seed"},
      {{"--seed", "12abc"}, "invalid value for --seed"},
      {{"--seed", "18446744073709551616"}, "invalid value for --seed"},
      {{"--size", "540"}, "invalid value for --size"},
      {{"--size", "540x"}, "invalid value for --size"},
      {{"--size", "0x960"}, "invalid value for --size"},
      {{"--size", "540x-960"}, "invalid value for --size"},
      {{"--size", "540X960"}, "invalid value for --size"},
      {{"--size", "99999x960"}, "invalid value for --size"},
      {{"--size", "7681x960"}, "invalid value for --size"},
      {{"--size", "16384x16384"}, "invalid value for --size"},
      {{"--size", "7680x4321"}, "invalid value for --size"},
      {{"--size", " 540x960"}, "invalid value for --size"},
      {{"--headless", "--frames", "0"}, "invalid value for --frames"},
      {{"--headless", "--frames", "ten"}, "invalid value for --frames"},
      {{"--headless", "--script="}, "invalid value for --script"},
      {{"--frames", "10"}, "--frames needs --headless"},
      {{"--screenshot", "a.png"}, "--screenshot needs --headless"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--offline=1"}, "--offline takes no value"},
      {{"--cloud-dir"}, "missing value for --cloud-dir"},
      {{"--cloud-dir="}, "invalid value for --cloud-dir"},
      {{"--cloud-dir", "/c", "store", "dump"}, "--cloud-dir cannot be used with store"},
      {{"--offline", "store", "dump"}, "--offline cannot be used with store"},
      {{"--renderer", "opengl"}, "invalid value for --renderer"},
      {{"--renderer"}, "missing value for --renderer"},
      {{"--headless", "--renderer", "gpu"}, "--renderer cannot be used with --headless"},
      {{"--help", "--bogus"}, "unknown option: --bogus"},
      {{"store"}, "store needs a verb"},
      {{"store", "list"}, "unknown store verb: list"},
      {{"store", "dump", "extra"}, "store dump takes no arguments, got 1"},
      {{"store", "get"}, "store get takes 1 (KEY), got 0"},
      {{"store", "set", "KEY"}, "store set takes 2 (KEY VALUE), got 1"},
      {{"store", "set-int", "KEY", "1", "2"}, "store set-int takes 2 (KEY N), got 3"},
      {{"store", "set-int", "KEY", "1.5"}, "invalid value for store set-int"},
      {{"store", "delete"}, "store delete takes 1 (KEY), got 0"},
      {{"--seed", "3", "store", "dump"}, "--seed cannot be used with store"},
      {{"--headless", "store", "dump"}, "--headless cannot be used with store"},
      {{"--ads"}, "missing value for --ads"},
      {{"--ads", "House"}, "invalid value for --ads: \"House\" (expected house, none or fail)"},
      {{"--ads", "none", "store", "dump"}, "--ads cannot be used with store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.args));
    const ParseResult result = ParseCommandLine(c.args, TestEnvironment());
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find(c.mention), std::string::npos) << result.error;
    // The error holds no line break of its own; the one that ends the printed line is added on
    // output.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
}

TEST(CommandLineTest, DataDirFollowsTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* want;
  };
  // A relative XDG path is passed over in favour of the home directory, just like an empty one.
  // With neither available the result is empty and not a guess.
  const Case cases[] = {
      {"/xdg", "/home/p", "/xdg/quarrow"},
      {"", "/home/p", "/home/p/.local/share/quarrow"},
      {"relative/xdg", "/home/p", "/home/p/.local/share/quarrow"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "XDG_DATA_HOME=" << c.xdg << " HOME=" << c.home);
    CommandLineEnvironment env = TestEnvironment();
    env.xdgDataHome = c.xdg;
    env.home = c.home;
    EXPECT_EQ(ParseCommandLine({}, env).options.dataDir, c.want);
    // An explicit directory wins in every case, including the last one, where the environment
    // offers none.
    EXPECT_EQ(ParseCommandLine({"--data-dir", "/given"}, env).options.dataDir, "/given");
  }
}

// Sets or (with nullptr) unsets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      // Copied into a string, because the pointer from getenv may no longer be valid once the
      // variable is changed.
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // The optional keeps "was unset" apart from "was empty", so the variable goes back to exactly
    // the state it had.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly after another object had set it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Held as a bare pointer, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CommandLineTest, EnvironmentIsReadFromTheProcess) {
  const ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
  const ScopedEnv home("HOME", "/home/someone");
  const ScopedEnv assets("QUARROW_ASSETS_DIR", "/data/assets");
  // The argument has no effect on the result here: the executable directory is expected from the
  // link in /proc, which does not depend on how the program was started.
  const CommandLineEnvironment env = CommandLineEnvironment::FromProcess("ignored");
  EXPECT_EQ(env.xdgDataHome, "/data/xdg");
  EXPECT_EQ(env.home, "/home/someone");
  EXPECT_EQ(env.assetsDirEnv, "/data/assets");
  EXPECT_EQ(env.sourceAssetsDir, QUARROW_SOURCE_ASSETS_DIR);
  EXPECT_EQ(env.executableDir, fs::read_symlink("/proc/self/exe").parent_path().string());

  // These two shadow the values set above. Being declared later they are destroyed first, so they
  // put back "/data/xdg" and "/data/assets" before the outer objects restore the originals.
  const ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
  const ScopedEnv noAssets("QUARROW_ASSETS_DIR", nullptr);
  // Null is accepted as the argument, and an unset variable reads as an empty string.
  const CommandLineEnvironment bare = CommandLineEnvironment::FromProcess(nullptr);
  EXPECT_EQ(bare.xdgDataHome, "");
  EXPECT_EQ(bare.assetsDirEnv, "");
}

// played_ stays empty until the callback runs, which lets a test tell whether the game was started
// at all. playStatus_ is what the callback returns.
class CommandLineFilesTest : public ::testing::Test {
 protected:
  // Runs the command line with the data directory in the temporary folder.
  int Run(Args args) {
    // Clears the text of the previous run, so each check sees one run's output. played_ is not
    // reset and keeps the options of an earlier play.
    out_.str("");
    err_.str("");
    // Goes in front because everything after a store verb is taken as data; at the end it would
    // become an argument of the verb.
    args.insert(args.begin(), {"--data-dir", DataDir()});
    return RunCommandLine(args, TestEnvironment(), out_, err_, [this](const Options& o) {
      played_ = o;
      return playStatus_;
    });
  }
  // Only names the directory and does not create it, so its presence after a run is the work of
  // the command line.
  [[nodiscard]] std::string DataDir() const { return (dir_.path() / "data").string(); }

  test::TempDir dir_{"quarrow-cli"};
  std::ostringstream out_;
  std::ostringstream err_;
  std::optional<Options> played_;
  int playStatus_ = 0;
};

// Adds the possible places from the weakest to the strongest, and each new one must take over from
// those before it.
TEST_F(CommandLineFilesTest, AssetsAreFoundBesideTheBinaryOrInTheSourceTree) {
  const fs::path exeDir = dir_.path() / "build" / "release";
  fs::create_directories(exeDir);
  CommandLineEnvironment env = TestEnvironment();
  env.executableDir = exeDir.string();
  // Neither candidate near the binary exists yet, so the compiled-in source path is used.
  EXPECT_EQ(ParseCommandLine({}, env).options.assetsDir, "/src/assets");

  fs::create_directory(dir_.path() / "assets");  // the source tree two levels up
  EXPECT_EQ(ParseCommandLine({}, env).options.assetsDir, (dir_.path() / "assets").string());

  fs::create_directory(exeDir / "assets");  // installed beside the binary
  EXPECT_EQ(ParseCommandLine({}, env).options.assetsDir, (exeDir / "assets").string());

  env.assetsDirEnv = "/from/env";
  // The variable beats both directories, although they exist.
  EXPECT_EQ(ParseCommandLine({}, env).options.assetsDir, "/from/env");
}

TEST_F(CommandLineFilesTest, BadInputExitsWithTwoAndChangesNothing) {
  const std::string badScript = (dir_.path() / "bad.txt").string();
  // The first line is valid and the second is not, so the whole script must be checked before any
  // of it is played.
  std::ofstream(badScript) << "frames 1\njump 3\n";
  // Covers mistakes in options, store verbs, store values and scripts. The last two give a path
  // with no file and a path that is a directory.
  const Args cases[] = {
      {"--bogus"},
      {"--seed", "x"},
      {"store", "frobnicate"},
      {"store", "set-int", "K", "many"},
      {"--headless", "--script", badScript},
      {"--headless", "--script", (dir_.path() / "missing.txt").string()},
      {"--headless", "--script", dir_.path().string()},
  };
  for (const Args& args : cases) {
    SCOPED_TRACE(Join(args));
    EXPECT_EQ(Run(args), 2);
    const std::string err = err_.str();
    EXPECT_TRUE(err.starts_with("quarrow: ")) << err;
    // Exactly one line break: a single message, properly ended.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(out_.str(), "");
    EXPECT_FALSE(played_.has_value());
    // Input has to be checked before the data directory is made, or a mistyped command would leave
    // an empty folder behind.
    EXPECT_FALSE(fs::exists(DataDir()));
  }
}

TEST_F(CommandLineFilesTest, HelpAndVersionPrintToStdout) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_TRUE(out_.str().starts_with("Usage:")) << out_.str();
  EXPECT_NE(out_.str().find("store dump"), std::string::npos);
  // Help that was asked for is a result and not an error, so nothing goes to the error stream.
  EXPECT_EQ(err_.str(), "");

  EXPECT_EQ(Run({"--version"}), 0);
  // The version macro is a string literal and is joined to its neighbours at compile time.
  EXPECT_EQ(out_.str(), "quarrow " QUARROW_VERSION "\n");
  EXPECT_FALSE(played_.has_value());
}

TEST_F(CommandLineFilesTest, PlayGetsTheOptionsOnceTheDataDirIsReady) {
  // A status used by no other outcome, so seeing it again proves that the value returned by play
  // is passed on unchanged.
  playStatus_ = 5;
  EXPECT_EQ(Run({"--headless", "--frames", "3"}), 5);
  ASSERT_TRUE(played_.has_value());
  EXPECT_TRUE(played_->headless);
  EXPECT_EQ(played_->frames, 3);
  EXPECT_EQ(played_->dataDir, DataDir());
  EXPECT_TRUE(fs::is_directory(DataDir()));
  EXPECT_TRUE(fs::is_empty(DataDir()));  // the write check leaves nothing behind
}

// A pipe can be read once: the script checked at start-up is the one that is played.
TEST_F(CommandLineFilesTest, AScriptFromAPipeIsReadOnceAndPlayed) {
  const fs::path fifo = dir_.path() / "script.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for writing blocks until a reader opens it, so the writer needs its own thread
  // while Run reads in this one.
  std::thread writer([&fifo] { std::ofstream(fifo) << "frames 3\ntap 10 20\n"; });
  const int status = Run({"--headless", "--script", fifo.string()});
  // Joined before any ASSERT: a failed one returns from the test, and destroying a thread that is
  // still joinable ends the program.
  writer.join();
  ASSERT_EQ(status, 0) << err_.str();
  ASSERT_TRUE(played_.has_value());
  // The parsed script travels with the options. Opening the path a second time would find no
  // writer and wait.
  ASSERT_NE(played_->script, nullptr);
  EXPECT_EQ(played_->script->steps.size(), 2U);
}

TEST_F(CommandLineFilesTest, ExceptionFromPlayIsOneLineAndStatusOne) {
  // The lambda only throws, so without the written return type it would count as returning void
  // and not fit the callback.
  const int status = RunCommandLine({"--data-dir", DataDir()}, TestEnvironment(), out_, err_,
                                    [](const Options&) -> int { throw std::runtime_error("renderer lost"); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err_.str(), "quarrow: renderer lost\n");
}

TEST_F(CommandLineFilesTest, DataDirThatCannotBeMadeExitsWithOne) {
  // A plain file in the way stops directory creation even for a privileged user, which withdrawn
  // permissions would not.
  std::ofstream(dir_.path() / "file") << "x";
  const std::string dirs[] = {
      (dir_.path() / "file").string(),           // exists, but is a file
      (dir_.path() / "file" / "data").string(),  // below a file
  };
  for (const std::string& dir : dirs) {
    SCOPED_TRACE(dir);
    err_.str("");
    const int status = RunCommandLine({"--data-dir", dir}, TestEnvironment(), out_, err_, [this](const Options& o) {
      played_ = o;
      return 0;
    });
    // Status 1 and not 2: the arguments are well formed, and it is the file system that refuses.
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(played_.has_value());
    const std::string err = err_.str();
    EXPECT_TRUE(err.starts_with("quarrow: ")) << err;
    // The message has to name the directory, so the player can see which path to change.
    EXPECT_NE(err.find(dir), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

TEST_F(CommandLineFilesTest, StoreCommandsWorkOnTheDataDirsStore) {
  // Each Run opens the store anew in the same directory, so the dump also shows that the earlier
  // writes were kept.
  EXPECT_EQ(Run({"store", "set", "LEVEL_TYPE_SAVE_KEY", "SIMPLE"}), 0);
  EXPECT_EQ(Run({"store", "set-int", "IsFirstTimeGS", "1"}), 0);
  EXPECT_EQ(Run({"store", "dump"}), 0);
  // The keys come out in alphabetical order and not in the order they were set. The integer stays
  // a bare number while the text is quoted.
  EXPECT_EQ(out_.str(), R"({"IsFirstTimeGS":1,"LEVEL_TYPE_SAVE_KEY":"SIMPLE"})"
                        "\n");
  EXPECT_FALSE(played_.has_value());

  std::string error;
  // Reads the file without the command line, which shows that the store commands wrote to the path
  // given by StoreFilePath and kept the integer's type.
  auto store = KeyValueStore::Open(StoreFilePath(DataDir()), error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->Path(), DataDir() + "/prefs.sqlite3");
  EXPECT_EQ(store->GetInt("IsFirstTimeGS"), 1);
}

}  // namespace
}  // namespace quarrow
