// The leaderboards and achievements of the cloud folder: devices on one folder seeing each
// other, the best entry kept, untrusted files kept aside and never taken as the player's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "platform/CloudFolderServices.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

// Serves both as the board the devices report to and as the folder name that Entry() builds a path
// from, so it has to be a name the services accept and use unchanged.
constexpr const char* kBoard = "leaderboard_top_score_simple";

// Hex of the name: the file name of a player's entries.
std::string KeyOf(const std::string& name) {
  // The key is two lowercase hex digits per byte, so "Ann" gives 416e6e and "Bob" gives 426f62.
  // Characters that would mean something in a path cannot appear in it.
  std::string key;
  for (const char c : name) {
    // Two digits and the terminating null that snprintf writes.
    char two[3];
    // The inner cast comes first because plain char may be signed: a byte such as 0xC3 would
    // otherwise widen to ffffffc3 and be cut to "ff".
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    key += two;
  }
  return key;
}

// An ofstream does not create missing folders, so the parents are made first. The stream is a
// temporary, closed at the end of the statement, so the text is in the file before the next line
// of a test reads it.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// One device signed in on the folder under a player name, with its own store, installed
// only while it acts.
class Device {
 public:
  // Leaves the device signed in when it returns. The store must be open before Act runs, because
  // Act installs it, and the sign-in may prompt at any time so that a new folder is accepted.
  Device(const fs::path& folder, const std::string& name) : services_(folder.string()) {
    std::string error;
    store_ = KeyValueStore::Open(":memory:", error);
    // The clock reads now at the moment it is asked, so a test can set a new time between two
    // acts. It holds this, so a Device has to stay where it was built.
    services_.clock = [this] { return now; };
    Act([&] {
      EXPECT_TRUE(services_.SetPlayerName(name));
      services_.Initialize({.enableSavedGames = true});
      services_.Authenticate(SignInInteractivity::CanPromptAlways, nullptr);
    });
  }
  // Starts from false, so an answer that never came counts as a refusal. Capturing ok by reference
  // works because Act dispatches the answer before it returns.
  bool Report(std::int64_t score, const std::string& board = kBoard) {
    bool ok = false;
    Act([&] { services_.ReportScore(score, board, [&](bool success) { ok = success; }); });
    return ok;
  }
  // Reads kBoard whatever board was reported to. Without an answer the result is a default
  // LeaderboardScoreData, which is why tests look at valid as well as at the scores.
  LeaderboardScoreData Scores(LeaderboardStart start = LeaderboardStart::TopScores, int rows = 10) {
    LeaderboardScoreData got;
    Act([&] {
      services_.LoadScores(kBoard, start, rows, LeaderboardCollection::Public, LeaderboardTimeSpan::AllTime,
                           [&](const LeaderboardScoreData& d) { got = d; });
    });
    return got;
  }
  // The success flag of the answer is dropped, so a failed load and an empty list look the same to
  // the caller.
  std::vector<AchievementProgress> Achievements() {
    std::vector<AchievementProgress> got;
    Act([&] { services_.LoadAchievements([&](bool, const std::vector<AchievementProgress>& l) { got = l; }); });
    return got;
  }
  // Answers are dispatched while this device's store is still installed, so callbacks see the same
  // PlayerPrefs as the request did. Taking the store out afterwards keeps one device from acting
  // on another's.
  void Act(const std::function<void()>& what) {
    PlayerPrefs::Use(store_.get());
    what();
    services_.DispatchCallbacks();
    PlayerPrefs::Use(nullptr);
  }
  CloudFolderServices& services() { return services_; }

  std::int64_t now = 1'766'570'000;

 private:
  // Declared before services_, so it is destroyed after them.
  std::unique_ptr<KeyValueStore> store_;
  CloudFolderServices services_;
};

// The cloud folder is a subfolder of the temporary one, which leaves room beside it for files that
// do not belong to the cloud.
class CloudFolderScoresTest : public ::testing::Test {
 protected:
  // The test's devices, and their stores with them, are gone by now, so no pointer to one may stay
  // installed for the next test.
  void TearDown() override { PlayerPrefs::Use(nullptr); }
  [[nodiscard]] fs::path Entry(const std::string& name) const {
    return dir_.path() / "cloud" / "leaderboards" / kBoard / KeyOf(name);
  }
  [[nodiscard]] fs::path Folder() const { return dir_.path() / "cloud"; }

  test::TempDir dir_;
  LogCapture log;
};

// The devices share nothing but the folder, so one can learn of the other's entry only from there.
// Bob's 800, 1500 and 300 leave 1500, which ranks above Ann's 1200. Both devices must see the same
// order; own and playerScore depend on who asks.
TEST_F(CloudFolderScoresTest, TwoDevicesOnOneFolderSeeEachOthersBestEntries) {
  Device ann(Folder(), "Ann");
  Device bob(Folder(), "Bob");
  EXPECT_TRUE(ann.Report(1200));
  EXPECT_TRUE(bob.Report(800));
  EXPECT_TRUE(bob.Report(1500));
  EXPECT_TRUE(bob.Report(300)) << "a lower score is taken and the best kept";

  for (Device* device : {&ann, &bob}) {
    const LeaderboardScoreData data = device->Scores();
    ASSERT_TRUE(data.valid);
    ASSERT_EQ(data.scores.size(), 2U);
    EXPECT_EQ(data.scores[0].playerName, "Bob");
    EXPECT_EQ(data.scores[0].value, 1500);
    EXPECT_EQ(data.scores[0].rank, 1);
    EXPECT_EQ(data.scores[1].playerName, "Ann");
    EXPECT_EQ(data.scores[1].value, 1200);
    EXPECT_EQ(data.scores[1].rank, 2);
    const bool isAnn = device == &ann;
    EXPECT_EQ(data.scores[0].own, !isAnn);
    EXPECT_EQ(data.scores[1].own, isAnn);
    ASSERT_TRUE(data.playerScore.has_value());
    EXPECT_EQ(data.playerScore->value, isAnn ? 1200 : 1500);
  }
  // A device that takes the other's name is that player: one entry, its best.
  Device annAgain(Folder(), "Ann");
  // The new device has reported nothing itself: the 1200 comes from the entry the first Ann wrote.
  EXPECT_EQ(annAgain.Scores(LeaderboardStart::PlayerCentered, 1).playerScore->value, 1200);
}

TEST_F(CloudFolderScoresTest, ARenamedPlayerTakesTheOldNamesEntriesAlongAndLeavesThemThere) {
  Device ann(Folder(), "Ann");
  ASSERT_TRUE(ann.Report(1200));
  ann.now = 1'700'000'000;
  ann.Act([&] { ann.services().ReportProgress("achievement_open_link", 100, nullptr); });
  // The clock moves on between unlock and rename, so a date stamped anew by the rename would show
  // as 1'800'000'000.
  ann.now = 1'800'000'000;
  ann.Act([&] { EXPECT_TRUE(ann.services().SetPlayerName("Carol")); });
  const LeaderboardScoreData data = ann.Scores();
  ASSERT_EQ(data.scores.size(), 2U) << "Ann's entry stays for other devices named Ann";
  ASSERT_TRUE(data.playerScore.has_value());
  EXPECT_EQ(data.playerScore->playerName, "Carol");
  EXPECT_EQ(data.playerScore->value, 1200);
  const std::vector<AchievementProgress> list = ann.Achievements();
  ASSERT_EQ(list.size(), 1U);
  EXPECT_TRUE(list[0].unlocked);
  EXPECT_EQ(list[0].date, 1'700'000'000) << "the unlock keeps its date";
}

// Bob's entry makes the board exist and the load succeed, so the missing playerScore comes from
// Ann having no entry and not from a failed request.
TEST_F(CloudFolderScoresTest, APlayerWithoutAnEntryHasNoPlayerScore) {
  Device ann(Folder(), "Ann");
  Device bob(Folder(), "Bob");
  ASSERT_TRUE(bob.Report(700));
  const LeaderboardScoreData data = ann.Scores(LeaderboardStart::PlayerCentered, 1);
  EXPECT_TRUE(data.valid);
  EXPECT_FALSE(data.playerScore.has_value());
}

// A file of the folder is another program's text: only a well-formed entry whose player
// owns the file is the player's. A damaged one is kept aside and written afresh.
TEST_F(CloudFolderScoresTest, ADamagedOrHostileEntryIsNeverThePlayersAndIsReplaced) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Blanks after a JSON value are legal, so the last case is well-formed text that fails by its
  // size alone: 5000 blanks are already more than 4096 bytes.
  const std::string big(5000, ' ');
  // Where a text claims 99999, taking it would also show at the end of the loop, since the 40
  // reported there would lose to it as the lower score.
  const Case cases[] = {
      {"not JSON", "{\"player\":\"Ann\",\"value\":99999"},
      {"another player's name in the file", R"({"player":"Bob","value":99999,"date":1})"},
      {"a value that is text", R"({"player":"Ann","value":"99999","date":1})"},
      {"a real value", R"({"player":"Ann","value":99999.5,"date":1})"},
      {"a negative value", R"({"player":"Ann","value":-5,"date":1})"},
      {"beyond 64 bits", R"({"player":"Ann","value":99999999999999999999,"date":1})"},
      {"no date", R"({"player":"Ann","value":99999})"},
      {"not ASCII", "{\"player\":\"Ann\",\"value\":99999,\"date\":1,\"x\":\"\xC3\xA9\"}"},
      {"larger than 4 KiB", R"({"player":"Ann","value":99999,"date":1})" + big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the device signs in, which needs the folder. It also removes the ".damaged"
    // file of the case before, which would otherwise satisfy the check below.
    fs::remove_all(Folder());
    Device ann(Folder(), "Ann");
    WriteFile(Entry("Ann"), c.text);
    // Cleared after planting the file, so the warning found below was logged by this load.
    log.Clear();
    const LeaderboardScoreData data = ann.Scores(LeaderboardStart::PlayerCentered, 1);
    EXPECT_FALSE(data.playerScore.has_value());
    EXPECT_TRUE(data.scores.empty());
    EXPECT_TRUE(fs::exists(Entry("Ann").string() + ".damaged")) << "kept aside";
    EXPECT_TRUE(log.Contains("is damaged")) << "with a warning";
    EXPECT_TRUE(ann.Report(40));
    EXPECT_EQ(ann.Scores(LeaderboardStart::PlayerCentered, 1).playerScore->value, 40) << "written afresh";
  }
}

TEST_F(CloudFolderScoresTest, ALinkOrAFileUnderAnotherPlayersKeyIsNotTaken) {
  Device ann(Folder(), "Ann");
  ASSERT_TRUE(ann.Report(10));
  // A link in place of the entry, to a file with a higher score.
  const fs::path elsewhere = dir_.path() / "elsewhere";
  // The text is a proper entry of Ann's, so being reached through a link is the one reason to
  // refuse it.
  WriteFile(elsewhere, R"({"player":"Ann","value":99999,"date":1})");
  // create_symlink fails if the path exists, so Ann's real entry has to go first.
  fs::remove(Entry("Ann"));
  fs::create_symlink(elsewhere, Entry("Ann"));
  EXPECT_FALSE(ann.Scores(LeaderboardStart::PlayerCentered, 1).playerScore.has_value());
  // Ann's entry copied under Bob's key is no entry of either.
  fs::remove(Entry("Ann"));
  // The text names Ann while the file name is the hex of "Bob", so neither player owns it and the
  // board comes out empty.
  WriteFile(Entry("Bob"), R"({"player":"Ann","value":99999,"date":1})");
  const LeaderboardScoreData data = ann.Scores();
  EXPECT_FALSE(data.playerScore.has_value());
  EXPECT_TRUE(data.scores.empty());
}

TEST_F(CloudFolderScoresTest, ReportsAndNamesThatAreRefused) {
  Device ann(Folder(), "Ann");
  EXPECT_FALSE(ann.Report(-1));
  // Taken as a path from the leaderboards folder, this board name would lead into the saves folder
  // beside it, which the next line looks at.
  EXPECT_FALSE(ann.Report(5, "../saves/Corvane"));
  EXPECT_FALSE(fs::exists(Folder() / "saves" / "Corvane"));
  for (const char* name : {"", " Ann", "Ann ", "a/b", "..", "Ann\n", "ThisNameIsFarTooLongForABoard"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(CloudFolderServices::IsValidPlayerName(name));
  }
  // A blank, a hyphen or a dot inside a name is fine; the list above refuses blanks at the ends
  // and "..".
  EXPECT_TRUE(CloudFolderServices::IsValidPlayerName("Ann-Marie 2.0"));
  EXPECT_TRUE(CloudFolderServices::IsValidPlayerName(CloudFolderServices::DefaultPlayerName()));
}

TEST_F(CloudFolderScoresTest, AnUnlockIsKeptWithItsDateAndAnnouncedOnce) {
  Device ann(Folder(), "Ann");
  std::vector<std::string> announced;
  auto connection = ann.services().AchievementUnlocked.Connect([&](const std::string& id) { announced.push_back(id); });
  ann.now = 1'700'000'000;
  ann.Act([&] { ann.services().ReportProgress("achievement_open_link", 100, nullptr); });
  ann.now = 1'800'000'000;
  // The same unlock at a later time: it must neither announce again nor move the date to
  // 1'800'000'000.
  ann.Act([&] { ann.services().ReportProgress("achievement_open_link", 100, nullptr); });
  // Progress of 0 unlocks nothing and announces nothing, but still leaves an entry, hence two in
  // the list below.
  ann.Act([&] { ann.services().ReportProgress("achievement_undo_booster", 0, nullptr); });
  EXPECT_EQ(announced, std::vector<std::string>{"achievement_open_link"});

  const std::vector<AchievementProgress> list = ann.Achievements();
  ASSERT_EQ(list.size(), 2U);
  EXPECT_EQ(list[0].id, "achievement_open_link");
  EXPECT_TRUE(list[0].unlocked);
  EXPECT_EQ(list[0].date, 1'700'000'000) << "the first unlock's date";
  EXPECT_FALSE(list[1].unlocked);

  // Another device's player has none of them.
  Device bob(Folder(), "Bob");
  EXPECT_TRUE(bob.Achievements().empty());

  // A damaged file is kept aside, and the next unlock starts a new one.
  const fs::path file = Folder() / "achievements" / KeyOf("Ann");
  // The JSON is well-formed and names the right player, but percent is text where a number
  // belongs, which damages the whole file.
  WriteFile(file, R"({"player":"Ann","achievements":{"achievement_open_link":{"percent":"all"}}})");
  EXPECT_TRUE(ann.Achievements().empty());
  EXPECT_TRUE(fs::exists(file.string() + ".damaged"));
  ann.Act([&] { ann.services().ReportProgress("achievement_simple_level", 100, nullptr); });
  // One entry and not three: the two from the damaged file are not carried over.
  ASSERT_EQ(ann.Achievements().size(), 1U);
}

}  // namespace
}  // namespace quarrow
