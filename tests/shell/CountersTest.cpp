// Score, top score and coin labels: binding to the current game's record, re-binding on
// progress updates, and the number format.
#include "shell/Counters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ShellSceneFixture.h"
#include "platform/KeyValueStore.h"
#include "platform/UI.h"
#include "progress/GameState.h"
#include "progress/LevelType.h"
#include "progress/UserProgress.h"

namespace quarrow {
namespace {

// Puts counters on scene objects that carry a Text, changes game records and coins through
// UserProgress, and reads the labels back. A change reaches a score label in two steps: a progress
// update makes the counter look up the current game's record and move its subscription there, and
// that record's StateUpdate then brings later score changes. Registering a record is no progress
// update, so the order of SetCurrentGameId, AddRecord and MakeCounter decides whether a counter
// starts out bound. Listener counts on both events show that old subscriptions are dropped.
constexpr const char* kAuthoredText = "-";

class CountersTest : public ShellSceneFixture {
 protected:
  // The Text gets the placeholder before the counter is added, so a label that was never written
  // can be told apart from one showing 0. The frame run before returning lets the counter bind and
  // show its first value, provided the current game already has a record.
  template <class Counter>
  Counter* MakeCounter(const std::string& name) {
    GameObject* obj = GameObject::Create(name);
    obj->AddComponent<Text>()->text = kAuthoredText;
    auto* counter = obj->AddComponent<Counter>();
    Frame();
    return counter;
  }

  // Works for a counter whose own object holds a Text, as MakeCounter builds it.
  static std::string LabelOf(const Component* counter) { return counter->GetComponent<Text>()->text; }

  // Registers a falling-brick record for id, read from a stored text.
  static GameState* AddRecord(const std::string& id, const std::string& json) {
    auto record = std::make_unique<GameStateQuarrow>();
    std::string error;
    // A parse error fails the test but does not stop it, so the record is registered either way.
    EXPECT_TRUE(record->FromJson(json, error)) << error;
    // UserProgress owns the record from here on. The returned pointer is good until the record for
    // this id is replaced.
    return UserProgress::Current().SetGameState(id, std::move(record));
  }
};

TEST_F(CountersTest, LabelKeepsAuthoredTextUntilARecordExists) {
  UserProgress::Current().SetCurrentGameId("Corvane");
  auto* score = MakeCounter<ScoreCounter>("Score");
  auto* top = MakeCounter<TopScoreCounter>("TopScore");
  EXPECT_EQ(LabelOf(score), kAuthoredText);
  EXPECT_EQ(LabelOf(top), kAuthoredText);
  EXPECT_EQ(score->CurrentGameState(), nullptr);

  AddRecord("Corvane", R"({"score":12,"topScoreSimple":30,"topScoreInfinite":40})");
  EXPECT_EQ(LabelOf(score), kAuthoredText) << "a record alone is no progress update";
  // The coin amount does not matter here; SetCoins is used because it raises the progress update
  // that makes both counters look for a record.
  UserProgress::Current().SetCoins(1);
  EXPECT_EQ(LabelOf(score), "12");
  // With no DifficultyManager in the scene the infinite best, 40, is shown and not the simple
  // best, 30.
  EXPECT_EQ(LabelOf(top), "40");
}

TEST_F(CountersTest, ShowsTheNumberAsPlainDecimalDigits) {
  UserProgress::Current().SetCurrentGameId("Corvane");
  GameState* record = AddRecord("Corvane", "{}");
  auto* score = MakeCounter<ScoreCounter>("Score");
  // The last value is 2^53 + 1, the smallest positive whole number a double cannot hold; a detour
  // through double would print a number ending in 992. The step from 1234567 to -45 also shows
  // that a falling score is written, not just a rising one.
  const struct {
    std::int64_t value;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {1234567, "1234567"}, {-45, "-45"}, {INT64_C(9007199254740993), "9007199254740993"}};
  for (const auto& c : cases) {
    record->SetScore(c.value);
    // No frame runs between the change and this check: the record's event updates the label at
    // once.
    EXPECT_EQ(LabelOf(score), c.text) << c.value;
  }
}

TEST_F(CountersTest, FollowsTheCurrentGameAcrossGameChanges) {
  GameState* first = AddRecord("First", R"({"score":5})");
  GameState* second = AddRecord("Second", R"({"score":9})");
  // Both records exist before the counter starts, so it binds to First in its first frame and
  // needs no later progress update.
  UserProgress::Current().SetCurrentGameId("First");
  auto* score = MakeCounter<ScoreCounter>("Score");
  EXPECT_EQ(LabelOf(score), "5");

  // Changing the id is itself a progress update, so the counter has moved from the first record to
  // the second when this call returns.
  UserProgress::Current().SetCurrentGameId("Second");
  EXPECT_EQ(LabelOf(score), "9");
  EXPECT_EQ(first->StateUpdate.Count(), 0U) << "the old record is no longer observed";
  EXPECT_EQ(second->StateUpdate.Count(), 1U);

  first->SetScore(100);
  EXPECT_EQ(LabelOf(score), "9");
  second->SetScore(11);
  EXPECT_EQ(LabelOf(score), "11");

  // Without a record for the new id the counter still lets go of the old one, or the score 12 set
  // below would appear under the wrong game.
  UserProgress::Current().SetCurrentGameId("Unknown");
  EXPECT_EQ(LabelOf(score), "11") << "no record: the text stays";
  EXPECT_EQ(second->StateUpdate.Count(), 0U);
  second->SetScore(12);
  EXPECT_EQ(LabelOf(score), "11");
}

TEST_F(CountersTest, RepeatedProgressUpdatesKeepOneSubscription) {
  UserProgress::Current().SetCurrentGameId("Corvane");
  GameState* record = AddRecord("Corvane", R"({"score":1})");
  auto* score = MakeCounter<ScoreCounter>("Score");
  auto* top = MakeCounter<TopScoreCounter>("TopScore");
  // Each pass makes both counters bind again. If binding added a handler without dropping or
  // keeping the earlier one, the count would climb above two.
  for (int i = 0; i < 3; ++i) {
    UserProgress::Current().SetCoins(i);
  }
  EXPECT_EQ(record->StateUpdate.Count(), 2U) << "one subscription per counter";
  EXPECT_EQ(score->CurrentGameState(), record);
  EXPECT_EQ(top->CurrentGameState(), record);
}

// Under AddressSanitizer this shows that no counter reaches the freed record in the window
// between the replacement and the next progress update: not when it is asked for its value,
// not when it is destroyed (which ends its subscription to the freed record's event).
TEST_F(CountersTest, SurvivesTheObservedRecordBeingReplacedInTheCache) {
  // A counter that starts before the board reads the stored record as a plain GameState;
  // the board's own lookup then replaces it with a falling-brick record parsed anew.
  EXPECT_EQ(PlayerPrefs::SetString("Corvane", R"({"score":21,"topScoreInfinite":30})"), SaveResult::Saved);
  UserProgress::Current().SetCurrentGameId("Corvane");
  auto* score = MakeCounter<ScoreCounter>("Score");
  auto* top = MakeCounter<TopScoreCounter>("TopScore");
  EXPECT_EQ(LabelOf(score), "21");

  // Asking for the more specific record type replaces the cached plain record, which frees the one
  // both counters are subscribed to. No progress update follows, so the counters are still unbound
  // in the checks below.
  auto* board = UserProgress::Current().GetGameState<GameStateQuarrow>("Corvane");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(score->CurrentGameState(), nullptr) << "the replaced record is gone";
  EXPECT_EQ(score->Value(), 0);
  EXPECT_EQ(top->Value(), 0);
  // The top score counter is destroyed before it could bind again, so its clean-up has to cope
  // with a record that no longer exists.
  DestroyImmediate(top->gameObject());
  // Setting the id it already has still raises a progress update, and that is what binds the
  // remaining counter to the board's record.
  UserProgress::Current().SetCurrentGameId("Corvane");
  EXPECT_EQ(score->CurrentGameState(), board);
  // One listener, because the top score counter was destroyed before the update.
  EXPECT_EQ(board->StateUpdate.Count(), 1U);
  board->SetScore(22);
  EXPECT_EQ(LabelOf(score), "22");
}

TEST_F(CountersTest, TopScoreFollowsTheLevelTypeOfTheScene) {
  // The stored word is matched with its case: "simple" is not "SIMPLE" and falls back to the
  // infinite best, just as a missing word does.
  const struct {
    const char* stored;  // nullptr: no stored word
    const char* shown;
  } cases[] = {{"SIMPLE", "30"}, {"INFINITE", "40"}, {"simple", "40"}, {nullptr, "40"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "(none)");
    if (c.stored != nullptr) {
      EXPECT_EQ(PlayerPrefs::SetString(kLevelTypeKey, c.stored), SaveResult::Saved);
    } else {
      EXPECT_EQ(PlayerPrefs::DeleteKey(kLevelTypeKey), SaveResult::Saved);
    }
    // The manager is made anew in each pass, after the word is stored, so that no level type
    // carries over from the case before.
    GameObject* holder = GameObject::Create("DifficultyManager");
    holder->AddComponent<DifficultyManager>();
    UserProgress::Current().SetCurrentGameId("Corvane");
    AddRecord("Corvane", R"({"score":3,"topScoreSimple":30,"topScoreInfinite":40})");
    auto* top = MakeCounter<TopScoreCounter>("TopScore");
    EXPECT_EQ(LabelOf(top), c.shown);
    DestroyImmediate(top->gameObject());
    DestroyImmediate(holder);
  }
}

TEST_F(CountersTest, TopScoreCounterShowsTheNewBestAsTheScoreRises) {
  EXPECT_EQ(PlayerPrefs::SetString(kLevelTypeKey, "SIMPLE"), SaveResult::Saved);
  GameObject::Create("DifficultyManager")->AddComponent<DifficultyManager>();
  UserProgress::Current().SetCurrentGameId("Corvane");
  GameState* record = AddRecord("Corvane", R"({"score":3,"topScoreSimple":5,"topScoreInfinite":40})");
  auto* top = MakeCounter<TopScoreCounter>("TopScore");
  EXPECT_EQ(LabelOf(top), "5");
  // Four beats the current score of 3 but not the simple best of 5, so the label stays. Six passes
  // the best, and the label follows it.
  record->SetScore(4);
  EXPECT_EQ(LabelOf(top), "5");
  record->SetScore(6);
  EXPECT_EQ(LabelOf(top), "6");
}

TEST_F(CountersTest, ARisingValueIsReportedAndPulsesTheCounterButAGameSwitchIsNot) {
  GameState* first = AddRecord("First", R"({"score":5,"topScoreSimple":5,"topScoreInfinite":5})");
  AddRecord("Second", R"({"score":50})");
  UserProgress::Current().SetCurrentGameId("First");
  // Built by hand and not with MakeCounter, because the pulse and the Raised handler must be in
  // place before the frame that shows the first value.
  GameObject* obj = GameObject::Create("Score");
  obj->AddComponent<Text>();
  auto* score = obj->AddComponent<ScoreCounter>();
  auto* pulse = obj->AddComponent<CounterPulse>();
  std::vector<std::int64_t> raised;
  score->Raised.Add([&raised](std::int64_t v) { raised.push_back(v); });
  Frame();
  EXPECT_TRUE(raised.empty()) << "the first showing is no rise";

  // From 5 to 8 is a rise, 8 again is no change, 8 to 3 is a fall, and 3 to 4 is a rise measured
  // from the new game's score. That leaves 8 and 4 in the list.
  first->SetScore(8);
  first->SetScore(8);
  first->SetScore(3);  // a new game
  first->SetScore(4);
  EXPECT_EQ(raised, (std::vector<std::int64_t>{8, 4}));
  UserProgress::Current().SetCurrentGameId("Second");
  EXPECT_EQ(raised.size(), 2U) << "another game's higher score is no rise";

  // The pulse: it swells, settles back to exactly 1 within its time, and stays there.
  UserProgress::Current().SetCurrentGameId("First");
  // First still holds 4, so 9 is a rise within the same game and starts a pulse.
  first->SetScore(9);
  ASSERT_TRUE(pulse->IsPulsing());
  float peak = 1;
  // The scale is sampled once a frame and can miss the exact top of the swell, hence the tolerance
  // on the peak below. The thirty frames must outlast the whole pulse.
  for (int i = 0; i < 30; ++i) {
    Frame();
    peak = std::max(peak, obj->transform().localScale.x);
  }
  EXPECT_NEAR(peak, pulse->peakScale, 0.05F);
  EXPECT_FALSE(pulse->IsPulsing());
  EXPECT_FLOAT_EQ(obj->transform().localScale.x, 1);
  EXPECT_FLOAT_EQ(obj->transform().localScale.y, 1);
}

TEST_F(CountersTest, DestroyedCountersStopListening) {
  UserProgress::Current().SetCurrentGameId("Corvane");
  GameState* record = AddRecord("Corvane", R"({"score":1})");
  auto* score = MakeCounter<ScoreCounter>("Score");
  auto* coins = MakeCounter<CoinsCounter>("Coins");
  // Taken while both counters are listening, so destroying them must lower it by exactly two.
  const std::size_t progressListeners = UserProgress::Current().ProgressUpdate.Count();
  DestroyImmediate(score->gameObject());
  DestroyImmediate(coins->gameObject());
  EXPECT_EQ(record->StateUpdate.Count(), 0U);
  EXPECT_EQ(UserProgress::Current().ProgressUpdate.Count(), progressListeners - 2);
  record->SetScore(2);  // would reach a freed counter if a handler were left behind
  UserProgress::Current().SetCoins(3);
}

TEST_F(CountersTest, CoinsCounterShowsTheBalanceAndFollowsIt) {
  UserProgress::Current().SetCoins(150);
  auto* coins = MakeCounter<CoinsCounter>("Coins");
  EXPECT_EQ(LabelOf(coins), "150");
  UserProgress::Current().SetCoins(90);
  EXPECT_EQ(LabelOf(coins), "90");
  // Recording a purchase does not take coins by itself, so the balance on the label stays at 90.
  UserProgress::Current().OnItemPurchased("Theme2");
  EXPECT_EQ(LabelOf(coins), "90");
}

}  // namespace
}  // namespace quarrow
