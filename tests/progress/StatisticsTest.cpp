// The stored statistics text: what of a damaged or hostile text is kept, and sums that
// cannot overflow.
#include "progress/Statistics.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "progress/GameIds.h"
#include "progress/ProgressFixture.h"

namespace quarrow::test {
namespace {

// These figures agree with each other: the two listed scores add up to scoreSum 30, the larger is
// bestScore 20, there are no more scores than games, 64 is a power of two and 3 is within the 9
// merges. The field order matters too, as the undamaged cases compare this text with ToJson() byte
// for byte.
constexpr const char* kSound =
    R"({"gamesPlayed":2,"scoreSum":30,"bestScore":20,"highestBrick":64,"longestCascade":3,"merges":9,"coins":2,"lastScores":[10,20]})";

// The same figures as kSound, built by hand; a change to one has to be made in the other, or the
// cases that keep Corvane fail.
PlayFigures SoundFigures() {
  PlayFigures f;
  f.gamesPlayed = 2;
  f.scoreSum = 30;
  f.bestScore = 20;
  f.highestBrick = 64;
  f.longestCascade = 3;
  f.merges = 9;
  f.coins = 2;
  f.lastScores = {10, 20};
  return f;
}

// A text with Corvane's sound figures and the given entry for Lumbra's Simple figures.
std::string BesideSound(const std::string& lumbra) {
  // The entry is pasted in as it is, so it has to be a piece of JSON itself: an object with one
  // bad figure, or [] for a value of the wrong kind.
  return std::string(R"({"games":{"Corvane":{"Simple":)") + kSound + R"(},"Lumbra":{"Simple":)" + lumbra + "}}}";
}

// text (one object) with a "running" entry added at its end.
std::string WithRunning(std::string text, const std::string& running) {
  // Drops the object's closing brace, which has to be the last character, and puts it back after
  // the new entry.
  text.pop_back();
  return text + R"(,"running":)" + running + "}";
}

class StatisticsTest : public ProgressFixture {
 protected:
  void SetUp() override {
    ProgressFixture::SetUp();
    GameIds::ClearForTests();
  }
  static PlayFigures Of(const char* id) { return Statistics::Current().Of(id, LevelType::Simple); }
};

TEST_F(StatisticsTest, ADamagedTextKeepsTheFiguresThatReadWholeAndACopyOfItself) {
  // Fifty-one ones add up to 51, within the case's sum of 60 over 60 games, and none is above its
  // best of 1, so only the length of the list is left to fault.
  std::string scores51 = "[";
  for (int i = 0; i < 51; ++i) {
    scores51 += (i == 0 ? "1" : ",1");
  }
  scores51 += "]";
  struct Case {
    const char* name;
    std::string text;
    bool corvaneKept;  // Corvane's sound figures read back
    // A warning and a copy under the .damaged key are expected. This can go together with
    // corvaneKept, since one bad entry does not cost the others.
    bool damaged;
  };
  const Case cases[] = {
      {"sound", WithRunning(BesideSound(kSound), "{}"), true, false},
      {"sound, with a running game",
       std::string(R"({"games":{"Corvane":{"Simple":)") + kSound +
           R"(}},"running":{"Corvane":{"level":"Simple","score":5,"landed":true,"counted":true}}})",
       true, false},
      {"not JSON", R"({"games":{"Corvane":)", false, true},
      {"not an object", "[1,2,3]", false, true},
      {"over 1 MiB", R"({"games":{},"pad":")" + std::string(std::size_t{1} << 20, 'x') + R"("})", false, true},
      {"games not an object", R"({"games":[1]})", false, true},
      {"a figure of the wrong type", BesideSound(R"({"merges":"many"})"), true, true},
      {"a negative count", BesideSound(R"({"gamesPlayed":-1})"), true, true},
      {"a count beyond 64 bits", BesideSound(R"({"merges":99999999999999999999})"), true, true},
      {"a fraction", BesideSound(R"({"coins":1.5})"), true, true},
      {"51 scores", BesideSound(R"({"gamesPlayed":60,"scoreSum":60,"bestScore":1,"lastScores":)" + scores51 + "}"),
       true, true},
      {"more scores listed than games",
       BesideSound(R"({"gamesPlayed":1,"scoreSum":9,"bestScore":5,"lastScores":[4,5]})"), true, true},
      {"a best below a listed score",
       BesideSound(R"({"gamesPlayed":1,"scoreSum":50,"bestScore":10,"lastScores":[50]})"), true, true},
      {"a longest cascade above all merges", BesideSound(R"({"longestCascade":5,"merges":4})"), true, true},
      {"a highest brick of no power of two", BesideSound(R"({"highestBrick":12})"), true, true},
      {"no level type", std::string(R"({"games":{"Corvane":{"Simple":)") + kSound + R"(,"Hard":{}}}})", true, true},
      {"no game id", std::string(R"({"games":{"Corvane":{"Simple":)") + kSound + R"(},"../x":{"Simple":{}}}})", true,
       true},
      {"a counted running game without its figures",
       WithRunning(BesideSound("[]"), R"({"Lumbra":{"level":"Simple","score":5,"landed":true,"counted":true}})"), true,
       true},
      {"a running game of the wrong shape",
       std::string(R"({"games":{"Corvane":{"Simple":)") + kSound + R"(}},"running":{"Corvane":{"level":7}}})", true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store outlives Forget(), so the previous case's copy is deleted by hand; left there, it
    // would fail an undamaged case that follows.
    Forget();
    (void)PlayerPrefs::DeleteKey(std::string(kStatisticsKey) + ".damaged");
    ASSERT_EQ(PlayerPrefs::SetString(kStatisticsKey, c.text), SaveResult::Saved);
    // Cleared after the writes and before the first read, so that the single warning counted below
    // comes from loading this text.
    log.Clear();

    EXPECT_EQ(Of("Corvane"), c.corvaneKept ? SoundFigures() : PlayFigures{});
    if (c.damaged) {
      EXPECT_EQ(Of("Lumbra"), PlayFigures{}) << "a damaged entry is left out whole";
      EXPECT_TRUE(WarnedAbout(kStatisticsKey));
      // One warning per load, even where two things are dropped, such as Lumbra's [] figures and
      // the running game counted in them.
      EXPECT_EQ(log.Count(LogLevel::Warning), 1);
      EXPECT_EQ(Stored(std::string(kStatisticsKey) + ".damaged"), c.text);
      // A running game is kept only with the figures it was counted in.
      EXPECT_EQ(Statistics::Current().ToJson().find("Lumbra"), std::string::npos);
    } else {
      EXPECT_FALSE(WarnedAbout(kStatisticsKey));
      EXPECT_EQ(Stored(std::string(kStatisticsKey) + ".damaged"), "<absent>");
      EXPECT_EQ(Statistics::Current().ToJson(), c.text) << "read and written back alike";
    }
  }
}

TEST_F(StatisticsTest, FiguresAtTheirLimitsSaturate) {
  // Adding to this value would overflow a signed integer, which is undefined in C++, so a sum has
  // to stop here instead.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::string max = std::to_string(kMax);
  ASSERT_EQ(PlayerPrefs::SetString(kStatisticsKey, R"({"games":{"Corvane":{"Simple":{"gamesPlayed":)" + max +
                                                       R"(,"scoreSum":)" + max + R"(,"bestScore":)" + max +
                                                       R"(,"longestCascade":3,"merges":)" + max + R"(,"coins":)" + max +
                                                       "}}}}"),
            SaveResult::Saved);
  Statistics& s = Statistics::Current();
  s.ResumeGame("Corvane", LevelType::Simple, 40, 8);
  s.CountMerge("Corvane");
  s.CountCoins("Corvane", 1);
  s.EndGame("Corvane", 41, 16);
  const PlayFigures f = Of("Corvane");
  EXPECT_EQ(f.gamesPlayed, kMax);
  EXPECT_EQ(f.scoreSum, kMax);
  EXPECT_EQ(f.merges, kMax);
  EXPECT_EQ(f.coins, kMax);
  EXPECT_EQ(f.longestCascade, 3) << "one merge is no longer cascade";
  // The stored text lists no scores, so the 41 given to EndGame is the only one.
  EXPECT_EQ(f.lastScores, std::vector<std::int64_t>{41});
  EXPECT_EQ(PlayFigures{}.AverageScore(), 0) << "no game played, no division";
}

}  // namespace
}  // namespace quarrow::test
