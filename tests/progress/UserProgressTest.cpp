// The player's progress: loading, the stored text, items, purchase progress, the
// game-state cache, cloud apply and damaged stored texts.
#include "progress/UserProgress.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/JsonRecord.h"
#include "platform/KeyValueStore.h"
#include "progress/ProgressFixture.h"

namespace quarrow {
namespace {

// Fields stand in the order ToJson() writes them, because a board read from this text is compared
// with it byte for byte. Tests also rely on its score 12, its theme Forest and its isGameOver of
// false.
constexpr const char* kQuarrowText =
    R"({"score":12,"topScoreSimple":0,"topScoreInfinite":40,"field":[2,0],"nextBricks":[],"fieldSaves":[],)"
    R"("isGameOver":false,"themeId":"Forest","saves":[],"currentBrickCoordsCoords":{"x":1,"y":3},)"
    R"("currentBrick":4,"highestBrick":8,"startIndex":0,"endIndex":3,"nextBrick":2})";

class UserProgressTest : public test::ProgressFixture {
 protected:
  // Counts ProgressUpdate raises of the current progress.
  int& CountUpdates() {
    // Adds one more listener at each call, so a test calls it once per progress; a second call
    // would count every raise twice. Raises made before the call are not counted.
    UserProgress::Current().ProgressUpdate.Add([this] { ++updates_; });
    // A reference, so that the caller sees later raises without asking again.
    return updates_;
  }

 private:
  // Lives in the fixture because the listener writes to it through this; TearDown() resets the
  // progress while the fixture still exists.
  int updates_ = 0;
};

TEST_F(UserProgressTest, EmptyStoreGivesANewRecordAndTheFirstStartStoresTheGameId) {
  UserProgress& p = UserProgress::Current();
  // Current() loads on first use and logs the text it read; an absent entry is logged as an empty
  // object.
  EXPECT_TRUE(log.Contains("UserProgress : {}"));
  EXPECT_EQ(p.Coins(), 0);
  EXPECT_EQ(p.CurrentGameId(), "");
  EXPECT_EQ(Stored(kUserProgressKey), "<absent>") << "loading alone writes nothing";

  p.Save();
  EXPECT_EQ(Stored(kUserProgressKey), R"({"currentGameId":"","coins":0,"purchasedItems":[],"purchaseInProgress":[]})");
  // The setter stores the record itself, with no Save() after it.
  p.SetCurrentGameId("Corvane");
  EXPECT_EQ(Stored(kUserProgressKey),
            R"({"currentGameId":"Corvane","coins":0,"purchasedItems":[],"purchaseInProgress":[]})");
}

TEST_F(UserProgressTest, LoadsOnceAndReadsBackTheStoredTextUnchanged) {
  // Holds CorvaneBomb twice and an entry of value 0, so a load that merged equal items or dropped
  // finished purchases would not give the same text back.
  const std::string text =
      R"({"currentGameId":"Tarrow","coins":250,"purchasedItems":["Tarrow","Night","CorvaneBomb","CorvaneBomb"],)"
      R"("purchaseInProgress":[{"item":"Night","value":1},{"item":"Sea","value":0}]})";
  EXPECT_EQ(PlayerPrefs::SetString(kUserProgressKey, text), SaveResult::Saved);
  UserProgress& p = UserProgress::Current();
  EXPECT_TRUE(log.Contains("UserProgress : " + text));
  EXPECT_EQ(p.ToJson(), text);

  // Changes the store behind the loaded object. Only ResetCurrent() makes a later Current() read
  // it again, which the loops below depend on.
  EXPECT_EQ(PlayerPrefs::SetString(kUserProgressKey, "{}"), SaveResult::Saved);
  EXPECT_EQ(&UserProgress::Current(), &p);
  EXPECT_EQ(UserProgress::Current().Coins(), 250) << "the store is read once per run";
}

TEST_F(UserProgressTest, EverySavedChangeIsStoredBeforeItIsAnnounced) {
  struct Case {
    const char* name;
    std::function<void(UserProgress&)> change;
  };
  const Case cases[] = {
      {"coins", [](UserProgress& p) { p.SetCoins(75); }},
      {"game id", [](UserProgress& p) { p.SetCurrentGameId("Tarrow"); }},
      {"item", [](UserProgress& p) { p.OnItemPurchased("Night"); }},
      {"purchase progress", [](UserProgress& p) { p.SetItemPurchaseProgress("Night", 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserProgress::ResetCurrent();
    // ResetCurrent() forgets the object but not the stored text; without the delete, the second
    // case would start from the 75 coins of the first.
    EXPECT_EQ(PlayerPrefs::DeleteKey(kUserProgressKey), SaveResult::Saved);
    UserProgress& p = UserProgress::Current();
    std::vector<std::string> storedAtEvent;
    // Reads the store from inside the event. An announcement made before the save would find the
    // entry still absent here.
    p.ProgressUpdate.Add([&] { storedAtEvent.push_back(Stored(kUserProgressKey)); });
    c.change(p);
    ASSERT_EQ(storedAtEvent.size(), 1U);
    EXPECT_EQ(storedAtEvent[0], p.ToJson());
    // Equal texts alone would also pass for a setter that stored an unchanged record, so the
    // new-record text is ruled out.
    EXPECT_NE(storedAtEvent[0], R"({"currentGameId":"","coins":0,"purchasedItems":[],"purchaseInProgress":[]})");
  }
}

TEST_F(UserProgressTest, CoinsEarnedInAGameAreTalliedPerGameInMemoryOnly) {
  UserProgress& p = UserProgress::Current();
  p.SetCoins(50);
  p.EarnCoins("Corvane", 1);
  p.EarnCoins("Corvane", 2);
  p.EarnCoins("Other", 4);
  // The sum runs 50 + 1 + 2 + 4 = 57, less 10 is 47, while the tallies stay at 1 + 2 = 3 and 4.
  p.SetCoins(p.Coins() - 10);  // spending takes nothing from a tally
  EXPECT_EQ(p.Coins(), 47);
  EXPECT_EQ(p.CoinsEarnedInGame("Corvane"), 3);
  EXPECT_EQ(p.CoinsEarnedInGame("Other"), 4);
  EXPECT_EQ(p.CoinsEarnedInGame("Unplayed"), 0);
  // Without its first letter the search finds the word in either case, as in earned or
  // coinsEarned.
  EXPECT_EQ(Stored(kUserProgressKey).find("arned"), std::string::npos) << "the tally is never stored";

  p.ResetCoinsEarnedInGame("Corvane");
  EXPECT_EQ(p.CoinsEarnedInGame("Corvane"), 0);
  EXPECT_EQ(p.CoinsEarnedInGame("Other"), 4) << "a new game resets its own tally only";
  EXPECT_EQ(p.Coins(), 47);
}

TEST_F(UserProgressTest, ItemUnitsAreCountedAndRemovedOneAtATime) {
  UserProgress& p = UserProgress::Current();
  int& updates = CountUpdates();
  for (int i = 0; i < 3; ++i) {
    p.OnItemPurchased("CorvaneBomb");
  }
  p.OnItemPurchased("TarrowBomb");
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(p.GetItemsPurchasedCount("CorvaneBomb"), 3);
  EXPECT_EQ(p.GetItemsPurchasedCount("corvanebomb"), 0) << "names compare case-sensitively";
  EXPECT_FALSE(p.IsItemPurchased("corvanebomb"));
  const std::string storedWithThree = Stored(kUserProgressKey);

  // Takes away one of the three equal entries in memory only, so a removal that has to last needs
  // a Save() after it.
  p.RemoveItemPurchase("CorvaneBomb");
  EXPECT_EQ(p.GetItemsPurchasedCount("CorvaneBomb"), 2);
  EXPECT_EQ(updates, 4) << "removal neither announces";
  EXPECT_EQ(Stored(kUserProgressKey), storedWithThree) << "nor saves";

  // Removing an item that was not bought changes nothing: two CorvaneBomb and one TarrowBomb
  // remain.
  p.RemoveItemPurchase("Night");
  EXPECT_EQ(p.PurchasedItems().size(), 3U);

  // One unit is left after this, and the item counts as purchased until the last one goes.
  p.RemoveItemPurchase("CorvaneBomb");
  EXPECT_TRUE(p.IsItemPurchased("CorvaneBomb"));
  p.RemoveItemPurchase("CorvaneBomb");
  EXPECT_FALSE(p.IsItemPurchased("CorvaneBomb"));
  EXPECT_EQ(p.PurchasedItems(), std::vector<std::string>{"TarrowBomb"});
}

TEST_F(UserProgressTest, PurchaseProgressKeepsOneEntryPerItemAtTheEnd) {
  UserProgress& p = UserProgress::Current();
  EXPECT_EQ(p.GetItemPurchaseProgress("Night"), 0);
  p.SetItemPurchaseProgress("Night", 2);
  p.SetItemPurchaseProgress("Sea", 1);
  p.SetItemPurchaseProgress("Night", 2);
  // Four calls on two items leave two entries. A value of 0 keeps its entry, although the getter
  // also answers 0 for an item with none.
  p.SetItemPurchaseProgress("Sea", 0);
  ASSERT_EQ(p.PurchaseInProgress().size(), 2U);
  EXPECT_EQ(p.PurchaseInProgress()[0].item, "Night");
  EXPECT_EQ(p.PurchaseInProgress()[1].item, "Sea");
  EXPECT_EQ(p.GetItemPurchaseProgress("Sea"), 0);
  EXPECT_EQ(Stored(kUserProgressKey), R"({"currentGameId":"","coins":0,"purchasedItems":[],)"
                                      R"("purchaseInProgress":[{"item":"Night","value":2},{"item":"Sea","value":0}]})");
}

TEST_F(UserProgressTest, GameStateCacheReplacesARecordOfTooPlainAClassFromTheStore) {
  UserProgress& p = UserProgress::Current();
  EXPECT_EQ(p.GetGameState<GameState>(""), nullptr);
  EXPECT_EQ(p.GetGameState<GameStateQuarrow>("Corvane"), nullptr) << "nothing stored";

  EXPECT_EQ(PlayerPrefs::SetString("Corvane", kQuarrowText), SaveResult::Saved);
  // The record is parsed as the class asked for, so this one lacks the board's extras even though
  // the stored text has them.
  GameState* plain = p.GetGameState<GameState>("Corvane");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<GameStateQuarrow*>(plain), nullptr);
  EXPECT_EQ(plain->Score(), 12);
  // Changed in memory only. The stored text still says false, which tells a record parsed from the
  // store apart from one copied from this object.
  plain->SetIsGameOver(true);

  // The cached record is too plain for this request and gets replaced, so the pointer in plain
  // must not be used from here on.
  GameStateQuarrow* board = p.GetGameState<GameStateQuarrow>("Corvane");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->ToJson(), kQuarrowText) << "parsed from the store, not from the plain record";
  EXPECT_EQ(p.GetGameState<GameStateQuarrow>("Corvane"), board);
  EXPECT_EQ(p.GetGameState<GameState>("Corvane"), board) << "a subclass serves a plain request";
}

TEST_F(UserProgressTest, SaveGameStateStoresTheRuntimeClassText) {
  UserProgress& p = UserProgress::Current();
  // With no record cached or stored for the game there is nothing to save, and no empty entry is
  // made.
  p.SaveGameState("Corvane");
  EXPECT_EQ(Stored("Corvane"), "<absent>");

  // The progress takes ownership and hands back a plain pointer to its cached record. The cast
  // below is valid because the object was made as a GameStateQuarrow.
  GameState* s = p.SetGameState("Corvane", std::make_unique<GameStateQuarrow>());
  static_cast<GameStateQuarrow*>(s)->SetNextBrick(4);
  p.SaveGameState("Corvane");
  EXPECT_EQ(Stored("Corvane"), s->ToJson());
  // The text was written through a GameState pointer and still has the board's own field. The
  // closing brace in the pattern ties the match to the last field.
  EXPECT_NE(Stored("Corvane").find(R"("nextBrick":4})"), std::string::npos);
}

TEST_F(UserProgressTest, ThemeChoiceLivesInTheCurrentGamesRecord) {
  UserProgress& p = UserProgress::Current();
  p.SetCurrentGameId("Corvane");
  EXPECT_EQ(p.CurrentThemeId(), "");
  p.SetCurrentThemeId("Night");
  EXPECT_TRUE(WarnedAbout("Corvane")) << "no record to keep the choice in";

  // The miss above is not remembered: once a text is stored, the next request for the theme loads
  // it.
  EXPECT_EQ(PlayerPrefs::SetString("Corvane", kQuarrowText), SaveResult::Saved);
  EXPECT_EQ(p.CurrentThemeId(), "Forest");
  // Added after the game id was set, so the one raise counted belongs to the theme choice.
  int& updates = CountUpdates();
  p.SetCurrentThemeId("Night");
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(p.CurrentThemeId(), "Night");
  EXPECT_NE(Stored("Corvane").find(R"("themeId":"Night")"), std::string::npos) << Stored("Corvane");

  // After a switch the run's game-state key still names the first game; the choice must
  // still reach the new game's own stored record.
  EXPECT_EQ(StorageKeys::PPK_GAME_STATE(), "Corvane");
  // An empty object is enough: it reads as a record with defaults, which gives the choice a place
  // to live.
  EXPECT_EQ(PlayerPrefs::SetString("Tarrow", "{}"), SaveResult::Saved);
  p.SetCurrentGameId("Tarrow");
  p.SetCurrentThemeId("Sea");
  EXPECT_NE(Stored("Tarrow").find(R"("themeId":"Sea")"), std::string::npos) << Stored("Tarrow");
  EXPECT_NE(Stored("Corvane").find(R"("themeId":"Night")"), std::string::npos);
}

TEST_F(UserProgressTest, GameStateKeyIsTheFirstKnownGameIdOfTheRun) {
  UserProgress& p = UserProgress::Current();
  // Asking before a game is known does not settle the key, or it would still be empty after the
  // next line.
  EXPECT_EQ(StorageKeys::PPK_GAME_STATE(), "") << "no game shown yet";
  p.SetCurrentGameId("Corvane");
  EXPECT_EQ(StorageKeys::PPK_GAME_STATE(), "Corvane");
  p.SetCurrentGameId("Tarrow");
  EXPECT_EQ(StorageKeys::PPK_GAME_STATE(), "Corvane");
}

TEST_F(UserProgressTest, CloudProgressReplacesEverythingButTheCache) {
  UserProgress& p = UserProgress::Current();
  // Local values that differ from the cloud's, so that anything left over would show in the text
  // compared below.
  p.SetCoins(3);
  p.OnItemPurchased("Night");
  GameState* cached = p.SetGameState("Corvane", std::make_unique<GameStateQuarrow>());
  std::vector<std::string> idsAtEvents;
  // Notes what a listener sees at each raise. The cloud values arrive one after another, so a
  // listener can meet the new game id with the old coins.
  p.ProgressUpdate.Add([&] { idsAtEvents.push_back(p.CurrentGameId() + "/" + std::to_string(p.Coins())); });
  const std::string cloud = R"({"currentGameId":"Tarrow","coins":90,"purchasedItems":["Tarrow","Sea"],)"
                            R"("purchaseInProgress":[{"item":"Dusk","value":1}]})";

  p.SetUserProgressFormCloud(cloud);

  EXPECT_EQ(Stored(kUserProgressKey), cloud);
  EXPECT_EQ(p.ToJson(), cloud);
  // Only the first two raises are fixed by this test; more may follow for the items and the
  // purchase progress.
  ASSERT_GE(idsAtEvents.size(), 2U);
  EXPECT_EQ(idsAtEvents[0], "Tarrow/3") << "the game id is set first";
  EXPECT_EQ(idsAtEvents[1], "Tarrow/90");
  // The same pointer as before: applying cloud progress neither drops nor reloads cached game
  // states.
  EXPECT_EQ(p.GetGameState<GameState>("Corvane"), cached);
}

// ---------------------------------------------------------------- damaged texts

// A damaged text and what of it still reads on its own (as a progress text).
struct DamagedTextCase {
  const char* text;
  // Itself a readable text, parsed with FromJson() to build the expected record; a field missing
  // from it is expected at its default.
  const char* keeps;
};

// Each field is judged on its own, and lists entry by entry. In the last text the cut falls inside
// a string: coins 250 is kept because a comma ends it, while the unclosed item is dropped. The
// 4294967296 is 2 to the power 32, which would turn into 0 if it were cut down to 32 bits.
const DamagedTextCase kDamagedProgressTexts[] = {
    {"coins=5", "{}"},
    // A number at the cut may itself be cut: 25 could have been 250.
    {R"({"currentGameId":"Tarrow","coins":25)", R"({"currentGameId":"Tarrow"})"},
    {R"(["Tarrow"])", "{}"},
    {R"({"coins":"5"})", "{}"},
    {R"({"coins":4294967296})", "{}"},
    {R"({"currentGameId":7})", "{}"},
    {R"({"purchasedItems":"Night"})", "{}"},
    {R"({"purchasedItems":["Night",3]})", R"({"purchasedItems":["Night"]})"},
    {R"({"purchaseInProgress":[{"item":3,"value":1}]})", "{}"},
    {R"({"purchaseInProgress":[["Night",1]]})", "{}"},
    {R"({"currentGameId":"Corvane","coins":"250","purchasedItems":["Dusk","CorvaneUndo","CorvaneUndo"],)"
     R"("purchaseInProgress":[{"item":"Pastel","value":2},{"item":"Sea","value":"one"}]})",
     R"({"currentGameId":"Corvane","purchasedItems":["Dusk","CorvaneUndo","CorvaneUndo"],)"
     R"("purchaseInProgress":[{"item":"Pastel","value":2}]})"},
    {R"({"currentGameId":"Corvane","coins":250,"purchasedItems":["Dusk","CorvaneUndo","Corva)",
     R"({"currentGameId":"Corvane","coins":250,"purchasedItems":["Dusk","CorvaneUndo"]})"},
};

TEST_F(UserProgressTest, DamagedStoredProgressIsKeptAsideAndKeepsWhatStillReads) {
  for (const DamagedTextCase& c : kDamagedProgressTexts) {
    SCOPED_TRACE(c.text);
    UserProgress::ResetCurrent();
    // Backups are not overwritten, so one left by the previous case would send this case's copy to
    // another key.
    EXPECT_EQ(PlayerPrefs::DeleteKey(std::string(kUserProgressKey) + ".damaged"), SaveResult::Saved);
    EXPECT_EQ(PlayerPrefs::SetString(kUserProgressKey, c.text), SaveResult::Saved);
    log.Clear();

    UserProgress& p = UserProgress::Current();
    // A separate object, not the current one; it neither loads from the store nor replaces what
    // Current() returns.
    UserProgress expected;
    std::string error;
    ASSERT_TRUE(expected.FromJson(c.keeps, error)) << error;
    EXPECT_EQ(p.ToJson(), expected.ToJson());
    EXPECT_EQ(Stored(std::string(kUserProgressKey) + ".damaged"), c.text) << "the backup keeps the whole text";
    EXPECT_TRUE(WarnedAbout(kUserProgressKey));

    // The setter writes the repaired record over the damaged text, which makes the backup the only
    // place where the whole text remains.
    p.SetCoins(1);
    EXPECT_EQ(Stored(std::string(kUserProgressKey) + ".damaged"), c.text) << "a later save keeps the copy";
  }
}

TEST_F(UserProgressTest, BackupsNeverOverwriteAnEarlierOne) {
  const std::string key = kUserProgressKey;
  // The first text takes .damaged, the second differs and takes .damaged.2, and the third equals
  // the first copy, so it adds none.
  const char* sequence[] = {"first {", "second {", "first {"};
  for (const char* text : sequence) {
    // Each text is seen only by a new load, so the progress is forgotten before the next one is
    // stored.
    UserProgress::ResetCurrent();
    EXPECT_EQ(PlayerPrefs::SetString(key, text), SaveResult::Saved);
    (void)UserProgress::Current();
  }
  EXPECT_EQ(Stored(key + ".damaged"), "first {");
  EXPECT_EQ(Stored(key + ".damaged.2"), "second {");
  EXPECT_EQ(Stored(key + ".damaged.3"), "<absent>") << "a text already kept is not kept twice";
}

TEST_F(UserProgressTest, IntegerEntryUnderTheProgressKeyIsKeptAside) {
  EXPECT_EQ(PlayerPrefs::SetInt(kUserProgressKey, 17), SaveResult::Saved);
  EXPECT_EQ(UserProgress::Current().Coins(), 0);
  // The number is kept as its decimal text, though the entry itself was an integer.
  EXPECT_EQ(Stored(std::string(kUserProgressKey) + ".damaged"), "17");
}

TEST_F(UserProgressTest, DamagedCloudProgressIsNotApplied) {
  UserProgress& p = UserProgress::Current();
  p.SetCoins(40);
  const std::string before = Stored(kUserProgressKey);
  int& updates = CountUpdates();
  // Unlike a damaged stored text, a damaged cloud text is refused whole, since good local progress
  // is there to keep. The refused text still goes to the backup key.
  p.SetUserProgressFormCloud(R"({"coins":"all"})");
  EXPECT_EQ(p.Coins(), 40);
  EXPECT_EQ(Stored(kUserProgressKey), before);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(Stored(std::string(kUserProgressKey) + ".damaged"), R"({"coins":"all"})");
  EXPECT_TRUE(WarnedAbout(kUserProgressKey));
}

TEST_F(UserProgressTest, DamagedStoredGameStateIsKeptAsideAndKeepsTheBestScores) {
  // Of a damaged game only the top scores and the theme survive. A score of 31 is dropped even
  // where it reads well, because score and board belong together and half a game could not be
  // played on.
  const DamagedTextCase cases[] = {
      {"score 3", "{}"},
      {R"({"score":3,"field":[2,)", "{}"},
      {R"({"score":true})", "{}"},
      {R"({"field":[2,"x"]})", "{}"},
      {R"({"fieldSaves":[{"nextBricks":{}}]})", "{}"},
      {R"({"themeId":["Night"]})", "{}"},
      {R"({"score":"31","topScoreSimple":500,"topScoreInfinite":90,"field":[],"themeId":"Dusk"})",
       R"({"topScoreSimple":500,"topScoreInfinite":90,"themeId":"Dusk"})"},
      {R"({"score":31,"topScoreSimple":500,"topScoreInfinite":"90","isGameOver":false})", R"({"topScoreSimple":500})"},
      {R"({"score":31,"topScoreSimple":500,"topScoreInfinite":12,"field":[2,4,8,0,0,16)",
       R"({"topScoreSimple":500,"topScoreInfinite":12})"},
  };
  // Both classes go through the same cases, as each parses the text in its own way.
  for (const bool asBoard : {false, true}) {
    for (const DamagedTextCase& c : cases) {
      SCOPED_TRACE(std::string(asBoard ? "board record: " : "plain record: ") + c.text);
      UserProgress::ResetCurrent();
      EXPECT_EQ(PlayerPrefs::DeleteKey("Corvane.damaged"), SaveResult::Saved);
      EXPECT_EQ(PlayerPrefs::SetString("Corvane", c.text), SaveResult::Saved);
      log.Clear();

      UserProgress& p = UserProgress::Current();
      GameState* s = asBoard ? p.GetGameState<GameStateQuarrow>("Corvane") : p.GetGameState<GameState>("Corvane");
      ASSERT_NE(s, nullptr);
      // Made as the same class as the record under test, because a board writes more fields than a
      // plain record and the texts would differ.
      std::unique_ptr<GameState> expected =
          asBoard ? std::make_unique<GameStateQuarrow>() : std::make_unique<GameState>();
      std::string error;
      ASSERT_TRUE(expected->FromJson(c.keeps, error)) << error;
      EXPECT_EQ(s->ToJson(), expected->ToJson());
      EXPECT_EQ(Stored("Corvane.damaged"), c.text);
      EXPECT_TRUE(WarnedAbout("Corvane"));
    }
  }
}

TEST_F(UserProgressTest, AStoredTextAboveTheSizeLimitIsKeptAsideUnread) {
  // A readable record padded with a long queue to a given length.
  const auto padded = [](std::size_t length) {
    std::string text = R"({"score":7,"topScoreSimple":9,"nextBricks":[2)";
    // The 4 leaves room for one more entry and the closing two characters, so the text never grows
    // past length. The start is 45 characters long, so length has to be at least 47.
    while (text.size() + 4 <= length) {
      text += ",2";
    }
    text += "]}";
    // At most one space is missing by now, and JSON allows it before the closing bracket. For
    // 1048576 the text comes to 1048575 and gets one space; for 1048577 it fits exactly.
    text.insert(text.size() - 2, std::string(length - text.size(), ' '));
    return text;
  };
  const std::string atLimit = padded(kMaxRecordTextBytes);
  const std::string overLimit = padded(kMaxRecordTextBytes + 1);
  ASSERT_EQ(atLimit.size(), kMaxRecordTextBytes);
  ASSERT_EQ(overLimit.size(), kMaxRecordTextBytes + 1);

  EXPECT_EQ(PlayerPrefs::SetString("Corvane", atLimit), SaveResult::Saved);
  // The limit itself is still allowed; one byte more is refused below.
  EXPECT_EQ(UserProgress::Current().GetGameState<GameStateQuarrow>("Corvane")->Score(), 7);
  EXPECT_FALSE(WarnedAbout("Corvane"));

  UserProgress::ResetCurrent();
  EXPECT_EQ(PlayerPrefs::SetString("Corvane", overLimit), SaveResult::Saved);
  GameStateQuarrow* s = UserProgress::Current().GetGameState<GameStateQuarrow>("Corvane");
  ASSERT_NE(s, nullptr);
  // Other damaged texts keep their top scores, but here the 9 is lost as well, because the size is
  // checked before anything is parsed.
  EXPECT_EQ(s->ToJson(), GameStateQuarrow().ToJson()) << "nothing of it is read, not even the best score";
  EXPECT_EQ(Stored("Corvane.damaged"), overLimit);
  EXPECT_TRUE(log.Contains("over the limit of 1048576 bytes"));

  UserProgress::ResetCurrent();
  // The item name alone fills the limit, so the text around it takes the whole over. The 5 coins
  // in front of it are not kept either.
  EXPECT_EQ(PlayerPrefs::SetString(kUserProgressKey, R"({"coins":5,"purchasedItems":[")" +
                                                         std::string(kMaxRecordTextBytes, 'x') + R"("]})"),
            SaveResult::Saved);
  EXPECT_EQ(UserProgress::Current().Coins(), 0);
  EXPECT_TRUE(WarnedAbout(kUserProgressKey));
}

TEST_F(UserProgressTest, BoardRequestChecksTheExtrasAPlainReadIgnored) {
  const std::string text = R"({"score":5,"currentBrick":"two"})";
  EXPECT_EQ(PlayerPrefs::SetString("Corvane", text), SaveResult::Saved);
  UserProgress& p = UserProgress::Current();
  // A plain record does not look at currentBrick, so the wrong type there goes unnoticed and
  // without a warning.
  ASSERT_NE(p.GetGameState<GameState>("Corvane"), nullptr);
  EXPECT_EQ(p.GetGameState<GameState>("Corvane")->Score(), 5);
  EXPECT_FALSE(WarnedAbout("Corvane"));

  // The same text is parsed again as a board, and now the bad field counts. The score of 5 that
  // the plain record showed is given up, and the text is kept aside.
  GameStateQuarrow* board = p.GetGameState<GameStateQuarrow>("Corvane");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->Score(), 0);
  EXPECT_EQ(Stored("Corvane.damaged"), text);
}

}  // namespace
}  // namespace quarrow
