// Boosters used on the falling-brick board: each changes the grid, the board settles
// (gaps close, merges cascade) and is saved, and only then is the unit spent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "boosters/BoosterPreset.h"
#include "boosters/BoostersController.h"
#include "common/SignedInServices.h"
#include "platform/KeyValueStore.h"
#include "services/UIController.h"
#include "shell/Sound.h"

namespace quarrow::test {
namespace {

class BoosterUseTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // Disarms on every reported use, as the game selector does.
    proceeded_ = ScopedConnection<const BoosterPreset&, bool>(BoostersController::Instance().BoosterProceeded,
                                                              [this](const BoosterPreset& p, bool ok) {
                                                                reports.push_back(ok);
                                                                if (board != nullptr) {
                                                                  board->HighlightBoosterTarget(p.Type, false);
                                                                }
                                                              });
  }
  void TearDown() override {
    proceeded_ = {};
    BoardFixture::TearDown();
  }

  TestBoard* Start(std::vector<std::string> rows) {
    BoardSetup s;
    s.rows = std::move(rows);
    StartBoard(s);
    board->executeBoosters = true;
    UserProgress::Current().SetCurrentGameId(kGameId);
    return board;
  }

  // Holds `units` of a booster of this type and arms it on the board.
  void Arm(BoosterType type, int units = 1) {
    preset_.name = "Test";
    preset_.Type = type;
    preset_.CountToBuy = units;
    BoostersController& boosters = BoostersController::Instance();
    boosters.OnBoosterPurchased(preset_);
    boosters.SetCurrentBooster(&preset_);
    board->HighlightBoosterTarget(type, true);
  }
  // A fresh store and progress for the next case of a table.
  void NextCase() {
    DestroyImmediate(boardObject);
    ForgetProgress();
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
    EXPECT_EQ(PlayerPrefs::DeleteKey(kUserProgressKey), SaveResult::Saved);
    reports.clear();
  }
  [[nodiscard]] int Units() const { return BoostersController::Instance().GetBoosterPurchaseCount(preset_); }
  [[nodiscard]] std::string StoredRecord() const { return PlayerPrefs::GetString(kGameId, ""); }
  [[nodiscard]] std::vector<std::string> StoredRows() const {
    GameStateQuarrow stored;
    std::string error;
    EXPECT_TRUE(stored.FromJson(StoredRecord(), error)) << error;
    const std::vector<std::int64_t> values = stored.GetField();
    std::vector<std::string> rows;
    for (int y = setup.size.y - 1; y >= 0; --y) {
      std::string row;
      for (int x = 0; x < setup.size.x; ++x) {
        const std::int64_t v = values[static_cast<std::size_t>(x * setup.size.y + y)];
        row += (x > 0 ? " " : "") + (v > 0 ? std::to_string(v) : std::string("."));
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Frames until the use has been reported, at most `seconds`.
  void SettleUse(float seconds = 5) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame) && board->BoosterRunning(); ++i) {
      Frame();
    }
    EXPECT_FALSE(board->BoosterRunning()) << "the use did not settle within " << seconds << " s";
  }

  std::vector<bool> reports;

 private:
  BoosterPreset preset_;
  ScopedConnection<const BoosterPreset&, bool> proceeded_;
};

const std::vector<std::string> kEmptyTop(6, ". . . . .");

std::vector<std::string> Rows(std::vector<std::string> bottom) {
  std::vector<std::string> rows(8 - bottom.size(), ". . . . .");
  rows.insert(rows.end(), bottom.begin(), bottom.end());
  return rows;
}

TEST_F(BoosterUseTest, ClearNumberTakesEveryEightThenTheGapsCloseAndMergesCascade) {
  Start(Rows({"8 4 . . .", "4 8 4 . 16"}));
  Arm(BoosterType::ClearNumber);
  const std::string before = StoredRecord();
  ClickAt(CellCentre({1, 0}));
  ASSERT_EQ(board->targetClicks, 1);
  EXPECT_EQ(Plays(SoundId::Destroying), 1);
  // Until the board is settled and saved, the old board stays stored and the unit held.
  EXPECT_EQ(StoredRecord(), before);
  EXPECT_EQ(Units(), 1);
  SettleUse();
  // The 4 above the cleared 8 dropped beside two 4s: three 4s make a 16 (score + 4).
  const std::vector<std::string> settled = Rows({". . . . .", ". 16 . . 16"});
  EXPECT_EQ(LiveRows(), settled);
  EXPECT_EQ(StoredRows(), settled);
  EXPECT_EQ(Record().Score(), 4);
  EXPECT_EQ(Record().SnapshotCount(), 1U);
  EXPECT_EQ(Units(), 0);
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_FALSE(board->isBoosterSelected);
}

TEST_F(BoosterUseTest, LinesEmptyTheClickedBricksRowOrColumnAndTheBricksAboveDrop) {
  struct Case {
    const char* name;
    BoosterType type;
    Vector2Int click;
    std::vector<std::string> after;
  };
  const std::vector<std::string> board5 = {"32 . . . .", "16 2 . . .", "8 4 16 . .", "4 2 8 . .", "2 8 2 4 2"};
  const Case cases[] = {
      {"Row3",
       BoosterType::ClearHorizontalLine,
       {0, 3},
       {". . . . .", "32 . . . .", "8 4 16 . .", "4 2 8 . .", "2 8 2 4 2"}},
      {"BottomRow",
       BoosterType::ClearHorizontalLine,
       {3, 0},
       {". . . . .", "32 . . . .", "16 2 . . .", "8 4 16 . .", "4 2 8 . ."}},
      {"FirstColumn",
       BoosterType::ClearVerticalLine,
       {0, 4},
       {". . . . .", ". 2 . . .", ". 4 16 . .", ". 2 8 . .", ". 8 2 4 2"}},
      {"LastColumn",
       BoosterType::ClearVerticalLine,
       {4, 0},
       {"32 . . . .", "16 2 . . .", "8 4 16 . .", "4 2 8 . .", "2 8 2 4 ."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(Rows(board5));
    Arm(c.type);
    ClickAt(CellCentre(c.click));
    SettleUse();
    EXPECT_EQ(LiveRows(), Rows(c.after));
    EXPECT_EQ(StoredRows(), Rows(c.after));
    EXPECT_EQ(Units(), 0);
    NextCase();
  }
}

// The boosters that carry an achievement unlock it on their use; the others unlock nothing.
TEST_F(BoosterUseTest, EachBoosterUseUnlocksItsAchievementOrNone) {
  struct Case {
    BoosterType type;
    const char* achievement;  // null: none
  };
  const Case cases[] = {
      {BoosterType::Undo, ServiceIds::AchievementUndoBooster},
      {BoosterType::ClearBrick, ServiceIds::AchievementClearBrickBooster},
      {BoosterType::ClearNumber, ServiceIds::AchievementClearNumberBooster},
      {BoosterType::ClearVerticalLine, ServiceIds::AchievementClearVerticalLineBooster},
      {BoosterType::Explosion, nullptr},
      {BoosterType::ClearHorizontalLine, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    SignedInServices services;
    Start(Rows({". . . . .", "4 . . . .", "2 8 . . ."}));
    if (c.type == BoosterType::Undo) {
      Drop();  // a landing to take back
      services->progressReports.clear();
    }
    Arm(c.type);
    if (c.type == BoosterType::Undo) {
      InputDown();
    } else {
      ClickAt(CellCentre({0, 0}));
    }
    SettleUse();
    EXPECT_EQ(services->progressReports, c.achievement != nullptr
                                             ? std::vector<std::string>{std::string(c.achievement) + " 100"}
                                             : std::vector<std::string>{});
    NextCase();
  }
}

TEST_F(BoosterUseTest, ExplosionInACornerSettlesOneSecondAfterTheClick) {
  Start(Rows({"16 . . . .", "4 32 . . .", "2 8 64 . ."}));
  Arm(BoosterType::Explosion);
  const std::string before = StoredRecord();
  ClickAt(CellCentre({0, 0}));
  // The clicked brick goes at once, its neighbours a quarter second later.
  EXPECT_EQ(LiveRows(), Rows({"16 . . . .", "4 32 . . .", ". 8 64 . ."}));
  Step(0.3F);
  EXPECT_EQ(LiveRows(), Rows({"16 . . . .", ". . . . .", ". . 64 . ."}));
  // Mid-blast a killed process would leave the board of before the click and the unit:
  // a valid game, and nothing lost.
  Step(0.5F);
  EXPECT_TRUE(board->BoosterRunning());
  EXPECT_EQ(StoredRecord(), before);
  EXPECT_EQ(Units(), 1);
  // No drop while the blast settles, even with the booster cancelled.
  board->HighlightBoosterTarget(BoosterType::Explosion, false);
  InputDown();
  EXPECT_FALSE(board->isFalling);
  Step(0.15F);  // 0.95 s after the click
  EXPECT_TRUE(board->BoosterRunning());
  SettleUse();
  EXPECT_EQ(LiveRows(), Rows({". . . . .", ". . . . .", "16 . 64 . ."}));
  EXPECT_EQ(StoredRows(), LiveRows());
  EXPECT_EQ(Units(), 0);
}

TEST_F(BoosterUseTest, UndoRestoresTheBoardScoreAndFallingNumbersOfBeforeTheLastLanding) {
  Start(Rows({". . . . .", "4 . . . .", "2 . . . ."}));
  const std::int64_t current = Current()->Number();
  const std::int64_t next = board->nextBrick->Number();
  const std::vector<std::string> rowsBefore = LiveRows();
  const std::int64_t scoreBefore = Record().Score();
  Drop();
  ASSERT_NE(LiveRows(), rowsBefore);
  Arm(BoosterType::Undo);
  InputDown();
  EXPECT_EQ(LiveRows(), rowsBefore);
  EXPECT_EQ(StoredRows(), rowsBefore);
  EXPECT_EQ(Record().Score(), scoreBefore);
  EXPECT_EQ(Current()->Number(), current);
  EXPECT_EQ(board->nextBrick->Number(), next);
  EXPECT_EQ(Units(), 0);
  EXPECT_FALSE(board->IsAnimating());

  // A second undo in a row finds no snapshot: the board stays, the unit stays held.
  Arm(BoosterType::Undo);
  InputDown();
  EXPECT_EQ(LiveRows(), rowsBefore);
  EXPECT_EQ(Units(), 1);
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(BoosterUseTest, ATargetTheBoosterCannotActOnSpendsNothingAndKeepsItArmed) {
  struct Case {
    const char* name;
    BoosterType type;
    bool downCommand;  // else a click on the brick at (0, 0)
  };
  const Case cases[] = {
      {"ClearBrickByTheDownKey", BoosterType::ClearBrick, true},
      {"ExplosionByTheDownKey", BoosterType::Explosion, true},
      {"UndoOnABrick", BoosterType::Undo, false},
      {"BookerOnABrick", BoosterType::Booker, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(Rows({"2 . . . ."}));
    Arm(c.type);
    const std::vector<std::string> rows = LiveRows();
    if (c.downCommand) {
      InputDown();
    } else {
      // Lifted or not, the brick's click reaches the board.
      board->OnHighlightedTargetClick(board->BrickAt({0, 0}));
    }
    Step(1.5F);
    EXPECT_EQ(board->targetClicks, 0);
    EXPECT_EQ(Plays(SoundId::Destroying), 0);
    EXPECT_EQ(LiveRows(), rows);
    EXPECT_EQ(Record().SnapshotCount(), 0U);
    EXPECT_EQ(Units(), 1);
    EXPECT_TRUE(board->isBoosterSelected);
    EXPECT_FALSE(board->IsAnimating() && c.type != BoosterType::Undo);
    EXPECT_TRUE(reports.empty());
    NextCase();
  }
}

TEST_F(BoosterUseTest, AFinishedGameTakesNoBooster) {
  Start(Rows({"2 . . . ."}));
  Record().SetIsGameOver(true);
  Arm(BoosterType::Undo);
  InputDown();
  board->OnHighlightedTargetClick(board);
  EXPECT_EQ(board->targetClicks, 0);
  EXPECT_EQ(Units(), 1);
}

TEST_F(BoosterUseTest, ASecondClickWhileAUseSettlesDoesNothing) {
  Start(Rows({"4 . . . .", "2 8 . . ."}));
  Arm(BoosterType::Explosion, 2);
  ClickAt(CellCentre({1, 0}));
  Step(0.1F);
  // The first brick has gone, the one above it is still standing: a second use of the
  // still armed booster is refused until the first has settled.
  board->OnHighlightedTargetClick(board->BrickAt({0, 1}));
  EXPECT_EQ(board->targetClicks, 1);
  SettleUse();
  EXPECT_EQ(Units(), 1);
  EXPECT_EQ(reports, std::vector<bool>{true});
}

}  // namespace
}  // namespace quarrow::test
