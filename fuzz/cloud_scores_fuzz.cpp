// The cloud folder's board entries and achievements files, as another program may leave
// them: whatever a file holds, a player's own score is only ever a well-formed entry of
// that player, every entry shown carries a valid name and a value of 0 or more, and the
// player's next post lands.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/CloudFolderServices.h"
#include "platform/GameServices.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace {

namespace fs = std::filesystem;
using namespace quarrow;

// Ends the process with abort, which libFuzzer reports as a crash along with the input that caused
// it.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "cloud_scores_fuzz: %s\n", what);
  std::abort();
}

// Built once and kept for the whole run: later inputs meet the same signed-in services and
// in-memory store, and just the files are renewed. The store is declared before the services, so
// it is destroyed after them.
struct Setup {
  fs::path folder;
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<CloudFolderServices> services;
  Setup() {
    std::string pattern = (fs::temp_directory_path() / "quarrow-fuzz-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a mutable
    // string and is read again below.
    if (mkdtemp(pattern.data()) == nullptr) {
      Fail("no temporary folder");
    }
    folder = fs::path(pattern) / "cloud";
    std::string error;
    store = KeyValueStore::Open(":memory:", error);
    PlayerPrefs::Use(store.get());
    services = std::make_unique<CloudFolderServices>(folder.string());
    services->Initialize({.enableSavedGames = true});
    services->Authenticate(SignInInteractivity::CanPromptAlways, nullptr);
    (void)services->SetPlayerName("Ann");
    services->DispatchCallbacks();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  static const bool quiet = [] {
    Debug::SetEchoLevel(LogLevel::Error);
    return true;
  }();
  (void)quiet;
  // The selector byte must exist: without it data[0] would be read out of range and size - 1 would
  // wrap around.
  if (size == 0) {
    return 0;
  }
  const fs::path boards = setup.folder / "leaderboards" / "board";
  const fs::path achievements = setup.folder / "achievements";
  // Clears what the previous input left, including the score of 7 posted at its end, so that a
  // failure depends on this input's file.
  fs::remove_all(setup.folder / "leaderboards");
  fs::remove_all(achievements);
  fs::create_directories(boards);
  fs::create_directories(achievements);
  // The first byte picks the file: Ann's entry ("416e6e"), Bob's entry, Ann's achievements.
  const fs::path targets[] = {boards / "416e6e", boards / "426f62", achievements / "416e6e"};
  // A first byte of 4 gives 4 % 3 = 1, Bob's entry, and the remaining bytes become the content; a
  // one-byte input leaves an empty file. The temporary stream closes at the end of the statement,
  // so the file is complete before it is loaded.
  std::ofstream(targets[data[0] % 3], std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

  CloudFolderServices& s = *setup.services;
  s.LoadScores("board", LeaderboardStart::TopScores, 10, LeaderboardCollection::Public, LeaderboardTimeSpan::AllTime,
               [](const LeaderboardScoreData& d) {
                 // Having no player score at all is acceptable; one that is present must be Ann's
                 // and not negative.
                 if (d.playerScore && (d.playerScore->playerName != "Ann" || d.playerScore->value < 0)) {
                   Fail("a player score that is not a well-formed entry of the player");
                 }
                 for (const LeaderboardEntry& e : d.scores) {
                   if (!CloudFolderServices::IsValidPlayerName(e.playerName) || e.value < 0) {
                     Fail("an entry shown with a bad name or value");
                   }
                 }
               });
  s.LoadAchievements([](bool, const std::vector<AchievementProgress>& list) {
    for (const AchievementProgress& a : list) {
      // The percent test is written as a negated range so that NaN, which fails both comparisons,
      // is caught too.
      if (!IsValidSavedGameName(a.id) || !(a.percent >= 0 && a.percent <= 100) || a.steps < 0) {
        Fail("an achievement read with a bad id, percent or steps");
      }
    }
  });
  // Stays false both when the post is refused and when its callback has not run by the end of the
  // dispatch, so either case fails below.
  bool posted = false;
  s.ReportScore(7, "board", [&](bool ok) { posted = ok; });
  s.DispatchCallbacks();
  if (!posted) {
    Fail("the player's post did not land over the file");
  }
  return 0;
}
