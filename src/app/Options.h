#pragma once
// What the command line asked for.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FrontEnd.h"

namespace quarrow {

struct Script;

// Which ad service answers: the game's own house ads, none (nothing ever loads), or one
// where every load fails.
enum class AdsMode { House, None, Fail };

struct Options {
  std::string dataDir;                // resolved: --data-dir, else $XDG_DATA_HOME/quarrow, else ~/.local/share/quarrow
  std::optional<std::uint64_t> seed;  // --seed N
  int width = 540;                    // --size WxH
  int height = 960;
  bool headless = false;   // --headless
  int frames = 1;          // --frames N (headless, when no script)
  std::string scriptPath;  // --script FILE
  // The script as read once at start-up: a pipe or FIFO can be read only once.
  std::shared_ptr<const Script> script;
  std::string screenshotPath;          // --screenshot FILE
  std::string assetsDir;               // where assets/ lives (found next to the binary or in the source tree)
  std::vector<std::string> storeArgs;  // "store" subcommand and its arguments, when given
  AdsMode ads = AdsMode::House;        // --ads house|none|fail
  std::string cloudDir;                // resolved: --cloud-dir, else <dataDir>/cloud
  bool offline = false;                // --offline: no sign-in to the game services
  RendererChoice renderer = RendererChoice::Auto;  // --renderer auto|software|gpu (window only)
  // The command line made and probed dataDir just before play: StartGame need not again.
  bool dataDirPrepared = false;
};

}  // namespace quarrow
