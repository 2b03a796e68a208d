// Game state records: snapshots and undo, the top-score rule, the stored text, cloud apply.
#include "progress/GameState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/SignedInServices.h"
#include "platform/KeyValueStore.h"
#include "progress/LevelType.h"
#include "progress/ProgressFixture.h"
#include "progress/UserProgress.h"
#include "services/UIController.h"

namespace quarrow {
namespace {

using Longs = std::vector<std::int64_t>;

// Exercises the game records mostly through their JSON text: a record is filled with FromJson,
// changed by a few calls, then compared by its getters or by its whole ToJson output. Whole-text
// comparison makes key order and number format part of what is checked, so a new field means
// changing the expected texts as well. The level word in PlayerPrefs picks which top score may
// rise, so the tests that depend on it store it before they act. A leaderboard post takes its
// number from the record of the current game id, which is why set-up selects one.
constexpr const char* kNewQuarrowText =
    R"({"score":0,"topScoreSimple":0,"topScoreInfinite":0,"field":[],"nextBricks":[],"fieldSaves":[],)"
    R"("isGameOver":false,"themeId":"","saves":[],"currentBrickCoordsCoords":{"x":0,"y":0},"currentBrick":0,)"
    R"("highestBrick":0,"startIndex":0,"endIndex":0,"nextBrick":0})";

// A record in the form the stored texts have, with every field away from its default.
constexpr const char* kPlayedQuarrowText =
    R"({"score":37,"topScoreSimple":120,"topScoreInfinite":1152921504606846976,"field":[0,2,0,4,8,0],)"
    R"("nextBricks":[16,-2],"fieldSaves":[{"score":30,"field":[0,2,0,0,8,0],"nextBricks":[]},)"
    R"({"score":33,"field":[2,2,0,0,8,0],"nextBricks":[4]}],"isGameOver":true,"themeId":"Forest \"B\"",)"
    R"("saves":[{"currentBrick":2,"highestBrick":8,"startIndex":1,"endIndex":4,"nextBrick":4},)"
    R"({"currentBrick":4,"highestBrick":8,"startIndex":1,"endIndex":5,"nextBrick":2}],)"
    R"("currentBrickCoordsCoords":{"x":2,"y":5},"currentBrick":2,"highestBrick":16,"startIndex":1,)"
    R"("endIndex":5,"nextBrick":8})";

// Uses EXPECT rather than ASSERT because a gtest ASSERT can't return from a function with a
// result. A refused text is therefore reported, but the caller still gets a non-null record and
// runs on with it.
std::unique_ptr<GameStateQuarrow> Parse(const std::string& text) {
  auto state = std::make_unique<GameStateQuarrow>();
  std::string error;
  EXPECT_TRUE(state->FromJson(text, error)) << error << " in " << text;
  return state;
}

class GameStateTest : public test::ProgressFixture {
 protected:
  void SetUp() override {
    ProgressFixture::SetUp();
    // Tests that store a record under "Corvane" rely on this being the current game, since
    // SetScore posts the current game's score.
    UserProgress::Current().SetCurrentGameId("Corvane");
  }
};

// ---------------------------------------------------------------- snapshots

struct Moment {
  std::int64_t score;
  Longs field;
  std::int64_t next;  // the one queued number, and the preview brick
  // Also stands for the highest brick, which Apply sets to twice this value: brick 8 means highest
  // 16.
  std::int64_t brick;
  // The end index is derived as this plus 3, so 2 gives the range 2 to 5.
  std::int32_t startIndex;
};

// Score and queue go in as text, because SetScore would also move the top scores and could post.
// The text has no snapshot keys, and the caller relies on FromJson then leaving the snapshots
// already pushed in place. A failed ASSERT leaves only this helper, not the calling test.
void Apply(GameStateQuarrow& s, const Moment& m) {
  std::string error;
  ASSERT_TRUE(s.FromJson(
      R"({"score":)" + std::to_string(m.score) + R"(,"nextBricks":[)" + std::to_string(m.next) + "]}", error));
  s.SetField(m.field);
  s.SetCurrentBrick(m.brick);
  s.SetHighestBrick(m.brick * 2);
  s.SetStartIndex(m.startIndex);
  s.SetEndIndex(m.startIndex + 3);
  s.SetNextBrick(m.next);
}

void ExpectAt(const GameStateQuarrow& s, const Moment& m) {
  EXPECT_EQ(s.Score(), m.score);
  EXPECT_EQ(s.GetField(), m.field);
  // The braces matter: Longs{4} is a list holding the number 4, while Longs(4) would be four
  // zeros.
  EXPECT_EQ(s.GetNextBricks(), Longs{m.next});
  EXPECT_EQ(s.CurrentBrick(), m.brick);
  EXPECT_EQ(s.HighestBrick(), m.brick * 2);
  EXPECT_EQ(s.StartIndex(), m.startIndex);
  EXPECT_EQ(s.EndIndex(), m.startIndex + 3);
  EXPECT_EQ(s.NextBrick(), m.next);
}

TEST_F(GameStateTest, ThirdSnapshotDropsTheOldestAndUndoGoesBackNewestFirst) {
  // All the fields differ from one moment to the next, so a field that an undo forgets to restore
  // shows up. Three pushes exceed the limit: the scores held go from 1, 2 to 2, 3.
  const Moment moments[] = {{1, {2, 0}, 4, 2, 0}, {2, {2, 4}, 8, 4, 1}, {3, {8, 4}, 16, 8, 2}};
  const Moment later{9, {16, 0}, 32, 16, 3};
  GameStateQuarrow s;
  for (const Moment& m : moments) {
    Apply(s, m);
    s.SaveGameState();
  }
  // This state is never pushed, so the first undo must go back to score 3, the newest push, and
  // not merely drop an entry.
  Apply(s, later);
  s.SetIsGameOver(true);
  s.SetCurrentBrickCoords({3, 7});
  EXPECT_EQ(s.SnapshotCount(), GameState::kMaxSnapshots);

  ASSERT_TRUE(s.UndoGameState());
  ExpectAt(s, moments[2]);
  EXPECT_FALSE(s.IsGameOver()) << "an undo resumes a game that had ended";
  EXPECT_EQ(s.CurrentBrickCoords(), (Vector2Int{3, 7})) << "the coordinate is no part of a snapshot";

  ASSERT_TRUE(s.UndoGameState());
  ExpectAt(s, moments[1]);

  // With the history used up, the call reports false and the record stays at score 2 instead of
  // being cleared.
  EXPECT_FALSE(s.UndoGameState()) << "the first push was dropped";
  ExpectAt(s, moments[1]);
}

TEST_F(GameStateTest, UndoWithoutSnapshotChangesNothing) {
  // Holding both kinds through the base pointer checks that the base record and the derived one
  // each refuse an undo with no history.
  std::vector<std::unique_ptr<GameState>> records;
  records.push_back(std::make_unique<GameState>());
  records.push_back(std::make_unique<GameStateQuarrow>());
  for (auto& s : records) {
    std::string error;
    // The base record doesn't write nextBrick, yet it must accept a text that has it: unknown keys
    // are no error.
    ASSERT_TRUE(s->FromJson(R"({"score":5,"field":[2,4],"isGameOver":true,"nextBrick":8})", error)) << error;
    const std::string before = s->ToJson();
    EXPECT_FALSE(s->UndoGameState());
    EXPECT_EQ(s->ToJson(), before);
  }
}

TEST_F(GameStateTest, ResetEndsTheGameAndDropsBothSnapshotLists) {
  auto s = Parse(kPlayedQuarrowText);
  // The played text already has the game over, so it is switched off first; otherwise the check
  // after Reset would pass even if Reset left the flag alone.
  s->SetIsGameOver(false);
  s->Reset();
  EXPECT_TRUE(s->IsGameOver());
  EXPECT_FALSE(s->UndoGameState());
  const std::string text = s->ToJson();
  // A refused undo alone would not show leftover extras, so both lists are also looked for in the
  // written text.
  EXPECT_NE(text.find(R"("fieldSaves":[],)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("saves":[],)"), std::string::npos) << text;
}

TEST_F(GameStateTest, PushTrimsAForeignHistoryToTheLimit) {
  // Reading keeps all three entries, and the limit is applied at the next push. With the pushed
  // state there are four, so the push has to drop two, not one: scores 1, 2, 3, 0 become 3, 0. The
  // last score is 0 because the text gives none.
  auto s = Parse(R"({"fieldSaves":[{"score":1},{"score":2},{"score":3}],)"
                 R"("saves":[{"currentBrick":1},{"currentBrick":2},{"currentBrick":3}]})");
  s->SaveGameState();
  EXPECT_EQ(s->SnapshotCount(), GameState::kMaxSnapshots);
  const std::string text = s->ToJson();
  EXPECT_NE(text.find(R"("fieldSaves":[{"score":3,"field":[],"nextBricks":[]},{"score":0,)"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("saves":[{"currentBrick":3,)"), std::string::npos) << text;
}

// A text that holds general snapshots but fewer falling-brick extras: the extras are
// matched from the newest end, and a snapshot without extras restores the general part.
TEST_F(GameStateTest, MissingExtrasUndoTheGeneralPartOnly) {
  // Two general snapshots but one set of extras, which belongs to the newer snapshot. The first
  // undo gives score 2 with brick 64; the second gives score 1 and finds no extras, so brick 64
  // stays.
  auto s = Parse(R"({"score":9,"fieldSaves":[{"score":1,"field":[2]},{"score":2,"field":[4]}],)"
                 R"("saves":[{"currentBrick":64,"highestBrick":64,"startIndex":2,"endIndex":6,"nextBrick":32}],)"
                 R"("currentBrick":8,"highestBrick":128,"startIndex":3,"endIndex":7,"nextBrick":16})");
  ASSERT_TRUE(s->UndoGameState());
  EXPECT_EQ(s->Score(), 2);
  EXPECT_EQ(s->CurrentBrick(), 64);
  EXPECT_EQ(s->NextBrick(), 32);

  ASSERT_TRUE(s->UndoGameState());
  EXPECT_EQ(s->Score(), 1);
  EXPECT_EQ(s->GetField(), Longs{2});
  EXPECT_EQ(s->CurrentBrick(), 64) << "no extras left: the falling-brick fields stay";
  EXPECT_EQ(s->HighestBrick(), 64);
  EXPECT_FALSE(s->UndoGameState());

  // Here the history starts with no extras at all. The push adds one set, and the undo must pair
  // it with the general snapshot pushed at the same time, bringing back 16 instead of leaving 32.
  auto noExtras = Parse(R"({"fieldSaves":[{"score":1},{"score":2}],"currentBrick":8})");
  noExtras->SetCurrentBrick(16);
  noExtras->SaveGameState();
  noExtras->SetCurrentBrick(32);
  ASSERT_TRUE(noExtras->UndoGameState());
  EXPECT_EQ(noExtras->CurrentBrick(), 16) << "the newest push carries its own extras";
}

// ---------------------------------------------------------------- top scores

struct TopScoreCase {
  const char* name;
  const char* levelWord;  // null: nothing stored
  // The tops are loaded into the record beforehand; the score is what SetScore is then given.
  std::int64_t topSimple, topInfinite, score;
  std::int64_t wantSimple, wantInfinite;
  const char* postedTo;  // null: no post
};

TEST_F(GameStateTest, ScoreRaisesOnlyTheCurrentLevelTypesTopAndPostsNewBests) {
  // A top rises only when the score is strictly greater: with an infinite top of 10, a score of 10
  // posts nothing while 11 raises it and posts. With "SIMPLE" and both tops at 10, a score of 11
  // gives 11 and 10, leaving the other top alone.
  const TopScoreCase cases[] = {
      {"equal to the infinite top", nullptr, 0, 10, 10, 0, 10, nullptr},
      {"one above the infinite top", nullptr, 0, 10, 11, 0, 11, ServiceIds::LeaderboardTopScoreInfinite},
      {"one above the simple top", "SIMPLE", 10, 10, 11, 11, 10, ServiceIds::LeaderboardTopScoreSimple},
      {"equal to the simple top", "SIMPLE", 11, 0, 11, 11, 0, nullptr},
      {"lower-case word counts as infinite", "simple", 10, 10, 11, 10, 11, ServiceIds::LeaderboardTopScoreInfinite},
      {"stored infinite", "INFINITE", 10, 10, 12, 10, 12, ServiceIds::LeaderboardTopScoreInfinite},
      {"a lower score keeps both tops", "SIMPLE", 20, 20, 5, 20, 20, nullptr},
  };
  test::SignedInServices services;
  for (const TopScoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.levelWord != nullptr) {
      EXPECT_EQ(PlayerPrefs::SetString(kLevelTypeKey, c.levelWord), SaveResult::Saved);
    } else {
      EXPECT_EQ(PlayerPrefs::DeleteKey(kLevelTypeKey), SaveResult::Saved);
    }
    // Stored under the current game id, so the number posted is this record's own score. The
    // progress object takes ownership, and the returned pointer is used only within this pass,
    // since the next one sets another record under the same id.
    GameState* s = UserProgress::Current().SetGameState(
        "Corvane", Parse(R"({"topScoreSimple":)" + std::to_string(c.topSimple) + R"(,"topScoreInfinite":)" +
                         std::to_string(c.topInfinite) + "}"));
    int updates = 0;
    s->StateUpdate.Add([&] { ++updates; });
    // Cleared after the set-up so that the post count below covers SetScore alone.
    log.Clear();

    s->SetScore(c.score);

    EXPECT_EQ(s->Score(), c.score);
    EXPECT_EQ(s->TopScoreSimple(), c.wantSimple);
    EXPECT_EQ(s->TopScoreInfinite(), c.wantInfinite);
    EXPECT_EQ(updates, 1) << "raised also when no top changes";
    using Report = ScriptedGameServices::Report;
    const std::vector<Report> want =
        c.postedTo != nullptr ? std::vector<Report>{{c.postedTo, c.score}} : std::vector<Report>{};
    EXPECT_EQ(services->reports, want);
    EXPECT_EQ(Posts("Posting score to leaderboard"), c.postedTo != nullptr ? 1 : 0);
    // The services object outlives the pass, so its reports would otherwise be counted again in
    // the next case.
    services->reports.clear();
  }
}

TEST_F(GameStateTest, PostedScoreIsTheCurrentGamesScore) {
  struct Case {
    const char* name;
    bool currentGameHasRecord;
    std::int64_t expectedPost;
  };
  // The record being scored is not the one stored for the current game. Its score of 11 beats its
  // own top of 0, but the post carries 42 from the current game's record; when the current game
  // has no record, the 11 itself is posted.
  const Case cases[] = {
      {"current game's record is another", true, 42},
      {"current game has no record", false, 11},
  };
  test::SignedInServices services;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserProgress::ResetCurrent();
    UserProgress::Current().SetCurrentGameId(c.currentGameHasRecord ? "Corvane" : "Elsewhere");
    // The stored top of 100 must play no part: the score of 11 is measured against the top of the
    // record it is set on.
    UserProgress::Current().SetGameState("Corvane", Parse(R"({"score":42,"topScoreInfinite":100})"));
    GameStateQuarrow other;
    log.Clear();
    other.SetScore(11);
    EXPECT_EQ(other.TopScoreInfinite(), 11);
    EXPECT_EQ(services->reports,
              (std::vector<ScriptedGameServices::Report>{{ServiceIds::LeaderboardTopScoreInfinite, c.expectedPost}}));
    services->reports.clear();
  }
}

// ---------------------------------------------------------------- stored text

TEST_F(GameStateTest, NewRecordsWriteEveryKeyInDeclarationOrder) {
  // The derived record writes the base keys first and its own after themeId; the base record ends
  // at themeId.
  EXPECT_EQ(GameStateQuarrow().ToJson(), kNewQuarrowText);
  EXPECT_EQ(GameState().ToJson(),
            R"({"score":0,"topScoreSimple":0,"topScoreInfinite":0,"field":[],"nextBricks":[],"fieldSaves":[],)"
            R"("isGameOver":false,"themeId":""})");
}

TEST_F(GameStateTest, StoredTextReadsBackByteForByte) {
  // The played text covers escaped quotes, a negative brick, a top score too large for 32 bits and
  // filled snapshot lists, so a loss in either reading or writing breaks the match.
  EXPECT_EQ(Parse(kPlayedQuarrowText)->ToJson(), kPlayedQuarrowText);
  EXPECT_EQ(Parse(kNewQuarrowText)->ToJson(), kNewQuarrowText);
}

TEST_F(GameStateTest, MissingKeysKeepNewRecordValues) {
  // The keys arrive with themeId before score, which shows that reading doesn't depend on order
  // while writing keeps the fixed one.
  EXPECT_EQ(Parse(R"({"themeId":"Night","score":7})")->ToJson(),
            R"({"score":7,"topScoreSimple":0,"topScoreInfinite":0,"field":[],"nextBricks":[],"fieldSaves":[],)"
            R"("isGameOver":false,"themeId":"Night","saves":[],"currentBrickCoordsCoords":{"x":0,"y":0},)"
            R"("currentBrick":0,"highestBrick":0,"startIndex":0,"endIndex":0,"nextBrick":0})");
}

TEST_F(GameStateTest, DamagedTextIsRefusedAndLeavesTheRecordAsItWas) {
  // Besides broken JSON, these are well-formed texts with a wrong type or range:
  // 18446744073709551615 is above the signed 64-bit maximum, and 4294967296 is 2^32, too large for
  // a 32-bit index. The one with score 9 has a good value before the bad field, so it would expose
  // a record that is changed halfway through reading.
  const char* texts[] = {
      "",
      "score: 3",
      R"({"score":3,"field":[2,4)",
      "[1,2]",
      R"({"score":"3"})",
      R"({"score":3.5})",
      R"({"score":18446744073709551615})",
      R"({"score":9,"field":"x"})",
      R"({"field":[2,"4"]})",
      R"({"nextBricks":[null]})",
      R"({"fieldSaves":[3]})",
      R"({"fieldSaves":[{"score":1,"field":[true]}]})",
      R"({"isGameOver":1})",
      R"({"themeId":null})",
      R"({"saves":{}})",
      R"({"saves":[{"startIndex":"1"}]})",
      R"({"startIndex":4294967296})",
      R"({"currentBrickCoordsCoords":{"x":1.5,"y":0}})",
      R"({"currentBrickCoordsCoords":[1,2]})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto s = Parse(kPlayedQuarrowText);
    std::string error;
    EXPECT_FALSE(s->FromJson(text, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(s->ToJson(), kPlayedQuarrowText);
  }
}

// ---------------------------------------------------------------- cloud

TEST_F(GameStateTest, CloudStateReplacesTheGameButKeepsLocalTopsAndSpawnRange) {
  struct Case {
    const char* name;
    const char* levelWord;
    std::int64_t cloudScore;
    std::int64_t wantSimple, wantInfinite;
  };
  // Local tops 50 / 60; the cloud text claims 500 / 600.
  const Case cases[] = {
      {"cloud score below the local top", "INFINITE", 40, 50, 60},
      {"cloud score above the infinite top", "INFINITE", 70, 50, 70},
      {"cloud score above the simple top", "SIMPLE", 55, 55, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlayerPrefs::SetString(kLevelTypeKey, c.levelWord), SaveResult::Saved);
    const std::string cloud =
        R"({"score":)" + std::to_string(c.cloudScore) +
        R"(,"topScoreSimple":500,"topScoreInfinite":600,"field":[2,4],"nextBricks":[8],)"
        R"("fieldSaves":[{"score":1,"field":[2,0],"nextBricks":[]}],"isGameOver":true,"themeId":"Sea",)"
        R"("saves":[{"currentBrick":2,"highestBrick":4,"startIndex":0,"endIndex":3,"nextBrick":2}],)"
        R"("currentBrickCoordsCoords":{"x":1,"y":4},"currentBrick":16,"highestBrick":32,"startIndex":9,)"
        R"("endIndex":12,"nextBrick":4})";
    // The local range 1 to 5 differs from the cloud's 9 to 12, so the final comparison shows which
    // one was kept.
    GameState* local = UserProgress::Current().SetGameState(
        "Corvane", Parse(R"({"score":3,"topScoreSimple":50,"topScoreInfinite":60,"startIndex":1,"endIndex":5})"));
    int updates = 0;
    local->StateUpdate.Add([&] { ++updates; });

    // The cast holds because Parse created this record as a GameStateQuarrow.
    static_cast<GameStateQuarrow*>(local)->SetGameStateFormCloud(cloud);

    // The store keeps the cloud text unchanged, claimed tops included, while the live record
    // differs from it in tops and range.
    EXPECT_EQ(Stored("Corvane"), cloud);
    EXPECT_EQ(updates, 1);
    // The tops come from the local record and the cloud score, never from the claimed 500 and 600.
    // A cloud score of 70 under "INFINITE" lifts 60 to 70 and leaves the simple top at 50; a score
    // of 40 changes neither.
    EXPECT_EQ(local->ToJson(),
              R"({"score":)" + std::to_string(c.cloudScore) + R"(,"topScoreSimple":)" + std::to_string(c.wantSimple) +
                  R"(,"topScoreInfinite":)" + std::to_string(c.wantInfinite) +
                  R"(,"field":[2,4],"nextBricks":[8],)"
                  R"("fieldSaves":[{"score":1,"field":[2,0],"nextBricks":[]}],"isGameOver":true,"themeId":"Sea",)"
                  R"("saves":[{"currentBrick":2,"highestBrick":4,"startIndex":0,"endIndex":3,"nextBrick":2}],)"
                  R"("currentBrickCoordsCoords":{"x":1,"y":4},"currentBrick":16,"highestBrick":32,"startIndex":1,)"
                  R"("endIndex":5,"nextBrick":4})");
  }
}

TEST_F(GameStateTest, DamagedCloudStateIsKeptAsideAndNotApplied) {
  // Valid JSON with a wrong type for score, so the refusal comes from reading the fields and not
  // from parsing.
  const std::string damaged = R"({"score":"lots","field":[2,4]})";
  // Stored before the record is first asked for, so GetGameState builds it from this text.
  EXPECT_EQ(PlayerPrefs::SetString("Corvane", kPlayedQuarrowText), SaveResult::Saved);
  GameStateQuarrow* local = UserProgress::Current().GetGameState<GameStateQuarrow>("Corvane");
  ASSERT_NE(local, nullptr);

  local->SetGameStateFormCloud(damaged);

  // Neither the live record nor its stored text may change; the refused text goes under a key of
  // its own, and a warning names the game.
  EXPECT_EQ(local->ToJson(), kPlayedQuarrowText);
  EXPECT_EQ(Stored("Corvane"), kPlayedQuarrowText);
  EXPECT_EQ(Stored("Corvane.damaged"), damaged);
  EXPECT_TRUE(WarnedAbout("Corvane"));
}

}  // namespace
}  // namespace quarrow
