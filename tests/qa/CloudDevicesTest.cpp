// Two data directories on one cloud folder are two devices of one player: what one played
// appears on the other after its sign-in, behind the loading overlay.
#include "QaSupport.h"
#include "platform/Time.h"
#include "progress/StorageKeys.h"

namespace quarrow::qa {
namespace {

class CloudDevicesTest : public ::testing::Test {
 protected:
  [[nodiscard]] fs::path DataDir(const char* device) const { return dir_.path() / device; }
  [[nodiscard]] fs::path Cloud() const { return dir_.path() / "cloud"; }

  static void RunFor(InProcessGame& game, double seconds) {
    const double until = Time::realtimeSinceStartup() + seconds;
    while (Time::realtimeSinceStartup() < until) {
      game.Frame();
    }
  }
  static bool LoadingShown() {
    bool shown = false;
    World::Current().ForEachObject([&](GameObject& o) { shown = shown || o.name == "LoadingData"; });
    return shown;
  }

  TempDir dir_;
};

TEST_F(CloudDevicesTest, ProgressMadeOnOneDeviceAppearsOnTheOtherAfterItsSignIn) {
  std::string playedGame;
  {
    InProcessGame a(DataDir("a"), 3, Cloud());
    ASSERT_TRUE(a.Started()) << a.StartError();
    RunFor(a, 4);  // its own first sign-in and the reload that ends it
    UserProgress::Current().SetCoins(250);
    a.Key(KeyCode::DownArrow);
    RunFor(a, 3);
    playedGame = a.store().GetString(kGameId);
    ASSERT_NE(InProcessGame::Record()->GetField(), std::vector<std::int64_t>(40, 0)) << "a brick landed";
  }  // a clean quit pushes both records
  EXPECT_EQ(ReadFile(Cloud() / "saves" / kGameId), playedGame);

  InProcessGame b(DataDir("b"), 9, Cloud());
  ASSERT_TRUE(b.Started()) << b.StartError();
  EXPECT_EQ(UserProgress::Current().Coins(), 0) << "a new device starts empty";
  bool overlaySeen = false;
  const double until = Time::realtimeSinceStartup() + 4;
  while (Time::realtimeSinceStartup() < until) {
    b.Frame();
    if (!overlaySeen && LoadingShown()) {
      overlaySeen = true;
      b.Key(KeyCode::DownArrow);  // a drop now would land in the game being replaced
      b.Key(KeyCode::Escape);     // and the menu's pause would hold the reload
      EXPECT_EQ(Time::timeScale(), 1.0F);
    }
  }
  EXPECT_TRUE(overlaySeen);
  EXPECT_FALSE(LoadingShown()) << "the reload ended the overlay";
  EXPECT_EQ(UserProgress::Current().Coins(), 250);
  EXPECT_EQ(b.store().GetString(kGameId), playedGame);
  GameStateQuarrow played;
  std::string error;
  ASSERT_TRUE(played.FromJson(playedGame, error)) << error;
  ASSERT_NE(InProcessGame::Board(), nullptr);
  EXPECT_EQ(InProcessGame::Record()->GetField(), played.GetField()) << "the board shows a's game";
  EXPECT_EQ(InProcessGame::Record()->Score(), played.Score());
}

}  // namespace
}  // namespace quarrow::qa
