// The whole game, as a player starts it, against input it did not write: damaged stored
// records, malformed assets, bad script lines, a data directory it cannot use and a store
// file that is not a database. Each case ends with a clear message and loses nothing.
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>

#include "QaSupport.h"
#include "progress/GameState.h"
#include "progress/UserProgress.h"

namespace quarrow::qa {
namespace {

// Lines of a text; a last line without a newline counts.
std::vector<std::string> Lines(const std::string& text) {
  // An empty text gives no lines, and "a\n" gives one line, the same as "a". A count of exactly
  // one therefore means a single message whether or not it ends in a newline.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Each test gets its own temporary folder. DataDir() merely names the "data" folder inside it and
// does not create it, so a test that puts a file there itself must create the folder first.
class GameRunFixture : public ::testing::Test {
 protected:
  [[nodiscard]] fs::path DataDir() const { return dir_.path() / "data"; }
  [[nodiscard]] const fs::path& Dir() const { return dir_.path(); }

  Outcome Quarrow(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    // The option goes in front of the arguments, ahead of a subcommand such as "store". The vector
    // is taken by value, so the insertion does not touch the caller's list.
    args.insert(args.begin(), {"--data-dir", DataDir().string()});
    return RunQuarrow(args, dir_.path(), env);
  }
  // Offline: a first sign-in would settle the settings with the cloud's.
  Outcome Headless(const std::vector<std::string>& env = {}) {
    return Quarrow({"--headless", "--offline", "--frames", "5"}, env);
  }
  std::map<std::string, StoreValue> Entries() {
    std::string error;
    auto entries = ReadStore(DataDir(), error);
    // This is EXPECT rather than ASSERT because a fatal assertion needs a void function. A failed
    // read marks the test as failed, and the caller still goes on with whatever map came back.
    EXPECT_EQ(error, "");
    return entries;
  }
  // Absent and integer entries come back as marked texts, for example "<integer 7>", so that a
  // comparison fails with a readable message. Neither marker is JSON, so passing one to Parses
  // fails too.
  static std::string Text(const std::map<std::string, StoreValue>& entries, const std::string& key) {
    const auto it = entries.find(key);
    if (it == entries.end()) {
      return "<absent>";
    }
    if (const auto* s = std::get_if<std::string>(&it->second)) {
      return *s;
    }
    return "<integer " + std::to_string(std::get<std::int64_t>(it->second)) + ">";
  }

 private:
  TempDir dir_;
};

// ---------------------------------------------------------------- damaged stored records

enum class Record { GameState, Progress };

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct DamagedRecordCase {
  const char* name;
  Record record;
  // An empty string is a different case from null: it is stored as a text of length zero.
  const char* text;  // null: an integer entry (store set-int) where a text belongs
};

class DamagedRecordTest : public GameRunFixture, public ::testing::WithParamInterface<DamagedRecordCase> {};

// Parses a record text with the game's own parser.
bool Parses(Record record, const std::string& text, std::string& error) {
  // The record is read into a fresh object that is then dropped. The answer says whether the text
  // is readable, not which values it holds.
  if (record == Record::GameState) {
    GameStateQuarrow state;
    return state.FromJson(text, error);
  }
  UserProgress progress;
  return progress.FromJson(text, error);
}

TEST_P(DamagedRecordTest, IsKeptUnderABackupKeyWithAWarningAndTheGamePlaysOn) {
  const DamagedRecordCase& c = GetParam();
  const std::string key = c.record == Record::GameState ? kGameId : kUserProgressKey;
  // A null text turns into the command "store set-int" with the value 7. The backup is later
  // compared with the plain text "7", not "<integer 7>", so the integer must have been backed up
  // as a text.
  const bool integer = c.text == nullptr;
  const std::string stored = integer ? "7" : c.text;
  ASSERT_EQ(Quarrow({"store", integer ? "set-int" : "set", key, stored}).status, 0);

  const Outcome first = Headless();
  ASSERT_EQ(first.status, 0) << first.err;
  int warnings = 0;
  for (const std::string& line : Lines(first.err)) {
    // A line counts when it holds the word, the key in double quotes and the backup key. The
    // quotes matter: the bare key is also the start of the backup key, so without them the backup
    // key alone would satisfy both searches.
    warnings += line.find("warning") != std::string::npos && line.find('"' + key + '"') != std::string::npos &&
                        line.find(key + ".damaged") != std::string::npos
                    ? 1
                    : 0;
  }
  EXPECT_EQ(warnings, 1) << "not one warning naming " << key << " and its backup key:\n" << first.err;

  const auto entries = Entries();
  // The backup must equal the damaged text exactly, so nothing may be repaired, trimmed or
  // reformatted on the way.
  EXPECT_EQ(Text(entries, key + ".damaged"), stored);
  std::string error;
  EXPECT_TRUE(Parses(c.record, Text(entries, key), error)) << "the game left " << key << " unreadable: " << error;

  // The replacement is the game's own record: the next start reads it without a word.
  const Outcome second = Headless();
  ASSERT_EQ(second.status, 0) << second.err;
  // The backup key contains the key, so this one search also rules out a repeated warning about
  // the backup.
  EXPECT_EQ(second.err.find(key), std::string::npos) << second.err;
  // The second start must not overwrite the backup with the healthy record that replaced the
  // damaged one.
  EXPECT_EQ(Text(Entries(), key + ".damaged"), stored);
}

// Adjacent raw strings join into one text, so each split field is a single list of 40 cells. In
// the spawn case the filled cells have indexes 16 to 23; counted in columns of eight, x 2 and y 7
// give 2 * 8 + 7 = 23, which is taken. The coins value 4294967296 is 2 to the power 32: cut to 32
// bits it would silently become 0, so it has to be refused rather than narrowed.
const DamagedRecordCase kDamagedRecords[] = {
    {"GameStateTruncated", Record::GameState,
     R"({"score":31,"topScoreSimple":31,"topScoreInfinite":12,"field":[2,4,8,0,0,0,0,0,16,2)"},
    {"GameStateScoreIsText", Record::GameState, R"({"score":"31","field":[],"isGameOver":false})"},
    {"GameStateCellIsText", Record::GameState, R"({"score":3,"field":[2,"4",8],"isGameOver":false})"},
    {"GameStateCoordsAreAList", Record::GameState, R"({"currentBrickCoordsCoords":[2,7],"currentBrick":2})"},
    {"GameStateSnapshotIsANumber", Record::GameState, R"({"fieldSaves":[5],"saves":[]})"},
    {"GameStateNotJson", Record::GameState, "Corvane save file v2"},
    {"GameStateJsonArray", Record::GameState, "[2,4,8]"},
    {"GameStateEmptyText", Record::GameState, ""},
    {"GameStateIntegerEntry", Record::GameState, nullptr},
    // Read without fault, but no play leaves such a game behind.
    {"GameStateCellHoldingThree", Record::GameState,
     R"({"score":9,"topScoreInfinite":40,"field":[3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,)"
     R"(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"currentBrickCoordsCoords":{"x":2,"y":7},"currentBrick":2})"},
    {"GameStateSpawnCellTaken", Record::GameState,
     R"({"score":9,"topScoreInfinite":40,"field":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,4,2,4,)"
     R"(2,4,2,4,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"currentBrickCoordsCoords":{"x":2,"y":7},"currentBrick":8})"},
    {"ProgressTruncated", Record::Progress, R"({"currentGameId":"Corvane","coins":25)"},
    {"ProgressCoinsAreText", Record::Progress, R"({"currentGameId":"Corvane","coins":"250"})"},
    {"ProgressCoinsBeyondInt32", Record::Progress, R"({"currentGameId":"Corvane","coins":4294967296})"},
    {"ProgressItemIsANumber", Record::Progress, R"({"purchasedItems":["Dusk",3]})"},
    {"ProgressNotJson", Record::Progress, "coins=250"},
    {"ProgressIntegerEntry", Record::Progress, nullptr},
};
INSTANTIATE_TEST_SUITE_P(EveryRecordKind, DamagedRecordTest, ::testing::ValuesIn(kDamagedRecords),
                         [](const auto& p) { return std::string(p.param.name); });

// Settings are plain words: a foreign one is read with the default meaning and left as it
// was stored.
struct ForeignSettingCase {
  const char* name;
  const char* key;
  const char* value;
  // Selects the store command and also the form in which the entry is expected back; the value is
  // written as text in both cases.
  bool integer;
};

class ForeignSettingTest : public GameRunFixture, public ::testing::WithParamInterface<ForeignSettingCase> {};

TEST_P(ForeignSettingTest, IsLeftAsStoredAndTheGamePlays) {
  const ForeignSettingCase& c = GetParam();
  ASSERT_EQ(Quarrow({"store", c.integer ? "set-int" : "set", c.key, c.value}).status, 0);
  const Outcome run = Headless();
  ASSERT_EQ(run.status, 0) << run.err;
  const auto entries = Entries();
  // The type is checked along with the value: integer 1 must read back as "<integer 1>", so
  // rewriting it as the text "1" would fail.
  EXPECT_EQ(Text(entries, c.key), c.integer ? "<integer " + std::string(c.value) + ">" : std::string(c.value));
  std::string error;
  // A readable game record shows that the run got as far as saving a game despite the odd setting.
  EXPECT_TRUE(Parses(Record::GameState, Text(entries, kGameId), error)) << error;
}

const ForeignSettingCase kForeignSettings[] = {
    {"LevelTypeUnknownWord", "LEVEL_TYPE_SAVE_KEY", "MEDIUM", false},
    {"LevelTypeLowerCase", "LEVEL_TYPE_SAVE_KEY", "simple", false},
    {"LevelTypeInteger", "LEVEL_TYPE_SAVE_KEY", "1", true},
    {"SoundUnknownWord", "PPK_SFX_SAVE_KEY", "maybe", false},
    {"SoundInteger", "PPK_SFX_SAVE_KEY", "1", true},
};
INSTANTIATE_TEST_SUITE_P(Settings, ForeignSettingTest, ::testing::ValuesIn(kForeignSettings),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- malformed assets

enum class Break { Truncate, WrongType, Remove };

struct AssetCase {
  const char* name;
  Break how;
};

// Replaces the first number of the document by a text, or, with no number in it, the first
// text by a number.
bool BreakFirstLeaf(nlohmann::ordered_json& j, bool numbers) {
  // The walk goes depth first in document order and stops at the first change. The reference is
  // needed for the change to reach the document itself. With numbers set, {"a":"x","b":[1,2]}
  // becomes {"a":"x","b":["many",2]}. False means that nothing was changed; booleans, nulls and
  // object keys are passed over.
  if (j.is_object() || j.is_array()) {
    for (auto& child : j) {
      if (BreakFirstLeaf(child, numbers)) {
        return true;
      }
    }
    return false;
  }
  if (numbers && j.is_number()) {
    j = "many";
    return true;
  }
  if (!numbers && j.is_string()) {
    j = 7;
    return true;
  }
  return false;
}

// Every authored JSON file, relative to the assets folder.
std::vector<fs::path> JsonAssets() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(QUARROW_SOURCE_ASSETS_DIR)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      // The relative path serves twice: it locates the file inside a copy of the assets, and it is
      // the text looked for in the game's message.
      files.push_back(fs::relative(entry.path(), QUARROW_SOURCE_ASSETS_DIR));
    }
  }
  // Directory iteration has no fixed order; sorting makes the runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

class MalformedAssetTest : public GameRunFixture, public ::testing::WithParamInterface<AssetCase> {};

TEST_P(MalformedAssetTest, StopsTheGameNamingTheFileAndKeepsTheStore) {
  const std::vector<fs::path> assets = JsonAssets();
  // Without this check an empty list would skip the loop and let the test pass with nothing tried.
  ASSERT_FALSE(assets.empty());
  // A game in progress that must survive every refused start.
  ASSERT_EQ(Quarrow({"--headless", "--frames", "3"}).status, 0);
  ASSERT_EQ(Quarrow({"store", "set-int", "QA_MARK", "42"}).status, 0);
  const auto before = Entries();

  for (const fs::path& asset : assets) {
    SCOPED_TRACE(asset.string());
    const fs::path copy = Dir() / "assets";
    // Each round starts from a fresh copy, so exactly one file is damaged at a time and the
    // message can be tied to it. On the first round there is no copy yet, which remove_all
    // accepts.
    fs::remove_all(copy);
    fs::copy(QUARROW_SOURCE_ASSETS_DIR, copy, fs::copy_options::recursive);
    const fs::path file = copy / asset;
    const std::string text = ReadFile(file);
    switch (GetParam().how) {
      case Break::Truncate:
        WriteFile(file, text.substr(0, text.size() / 2));
        break;
      case Break::WrongType: {
        auto j = nlohmann::ordered_json::parse(text);
        // The second search runs only when the first found no number. If neither finds a value the
        // test stops here, since the game would otherwise start with an intact asset.
        ASSERT_TRUE(BreakFirstLeaf(j, true) || BreakFirstLeaf(j, false));
        WriteFile(file, j.dump(2));
        break;
      }
      case Break::Remove:
        fs::remove(file);
        break;
    }
    // The variable points the game at the damaged copy, so the source assets are never altered.
    const Outcome run = Headless({"QUARROW_ASSETS_DIR=" + copy.string()});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = Lines(run.err);
    // Fatal, because the checks below read lines[0].
    ASSERT_EQ(lines.size(), 1U) << run.err;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].rfind("quarrow: ", 0), 0U) << lines[0];
    EXPECT_NE(lines[0].find(asset.string()), std::string::npos) << lines[0];
    EXPECT_EQ(Entries(), before);
  }
}

const AssetCase kAssetBreaks[] = {
    {"Truncated", Break::Truncate},
    {"FirstValueOfTheWrongType", Break::WrongType},
    {"Missing", Break::Remove},
};
INSTANTIATE_TEST_SUITE_P(EveryJsonAsset, MalformedAssetTest, ::testing::ValuesIn(kAssetBreaks),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- bad scripts

struct BadScriptCase {
  const char* name;
  const char* script;
  int line;  // of the first bad line
};

class BadScriptTest : public GameRunFixture, public ::testing::WithParamInterface<BadScriptCase> {};

TEST_P(BadScriptTest, IsRefusedWithItsLineNumberBeforeTheGameRuns) {
  const BadScriptCase& c = GetParam();
  const fs::path script = Dir() / "play.txt";
  WriteFile(script, c.script);

  // On a fresh data directory no store comes into being.
  Outcome run = Quarrow({"--headless", "--script", script.string()});
  // A bad script ends with status 2, while a bad asset or an unusable data directory ends with 1.
  EXPECT_EQ(run.status, 2);
  const std::string where = "quarrow: " + script.string() + ":" + std::to_string(c.line) + ": ";
  ASSERT_EQ(Lines(run.err).size(), 1U) << run.err;
  EXPECT_EQ(run.err.rfind(where, 0), 0U) << run.err;
  // Several scripts open with valid commands, such as "frames 2" before "jump". A missing store
  // file shows that those were not played before the bad line was found.
  EXPECT_FALSE(fs::exists(StorePath(DataDir())));

  // Over a game in progress nothing changes.
  ASSERT_EQ(Quarrow({"--headless", "--frames", "3"}).status, 0);
  const auto before = Entries();
  run = Quarrow({"--headless", "--script", script.string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind(where, 0), 0U) << run.err;
  EXPECT_EQ(Entries(), before);
}

// The last script has no final newline, so its bad third line must be seen even though the text
// ends there.
const BadScriptCase kBadScripts[] = {
    {"UnknownCommand", "frames 2\njump\n", 2},
    {"AfterCommentsAndBlankLines", "# warm up\n\nframes 10\n   \n# now\nkey sideways\n", 6},
    {"FramesZero", "frames 0\n", 1},
    {"TapOutsideTheWindow", "tap 100 100\ntap 541 10\n", 2},
    {"DragWithoutSteps", "drag 10 10 200 10\n", 1},
    {"NegativeWait", "wait -1\n", 1},
    {"ValidThenBadWithoutANewline", "frames 1\nkey down\ndump extra", 3},
};
INSTANTIATE_TEST_SUITE_P(Lines, BadScriptTest, ::testing::ValuesIn(kBadScripts),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- data directory and store file

class DataDirTest : public GameRunFixture {
 protected:
  // Takes the data directory as an argument, because Quarrow() always uses DataDir().
  Outcome RunIn(const fs::path& dataDir, std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-dir", dataDir.string()});
    return RunQuarrow(args, Dir());
  }
  static void ExpectOneClearLine(const Outcome& run, const std::string& path) {
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = Lines(run.err);
    // A failed ASSERT leaves this helper but not the test that called it, so a loop over commands
    // goes on to the next one.
    ASSERT_EQ(lines.size(), 1U) << run.err;
    EXPECT_EQ(lines[0].rfind("quarrow: ", 0), 0U) << lines[0];
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
  }
};

TEST_F(DataDirTest, UnderARegularFileIsRefusedByTheGameAndTheStoreCommand) {
  const fs::path file = Dir() / "file";
  WriteFile(file, "not a folder");
  // A folder cannot be created beneath a regular file, so this path is unusable for reading and
  // writing alike.
  const fs::path dataDir = file / "x";
  for (const auto& args : {std::vector<std::string>{"--headless"}, std::vector<std::string>{"store", "dump"},
                           std::vector<std::string>{"store", "set", "k", "v"}}) {
    SCOPED_TRACE(args.front());
    ExpectOneClearLine(RunIn(dataDir, args), dataDir.string());
  }
  EXPECT_EQ(ReadFile(file), "not a folder");
}

TEST_F(DataDirTest, WithoutWritePermissionIsRefused) {
  // Root bypasses permission bits, so the folder would not really be locked and the refusal could
  // not be provoked.
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, which writes into any directory";
  }
  const fs::path dataDir = Dir() / "locked";
  fs::create_directory(dataDir);
  // This replaces all permission bits. The folder can still be listed and entered, which is_empty
  // below relies on, but no file can be created in it.
  fs::permissions(dataDir, fs::perms::owner_read | fs::perms::owner_exec);
  ExpectOneClearLine(RunIn(dataDir, {"--headless"}), dataDir.string());
  EXPECT_TRUE(fs::is_empty(dataDir));
}

TEST_F(DataDirTest, StoreFileThatIsNotADatabaseIsRefusedAndLeftUntouched) {
  fs::create_directories(DataDir());
  const fs::path store = StorePath(DataDir());
  std::string junk = "quarrow prefs backup\n";
  // Fills the file up to 8192 bytes. Since 131 is odd, the low byte runs through all 256 values
  // before repeating (7, 138, 13 and so on), zero bytes included, so the later comparison also
  // covers binary content.
  for (int i = 0; junk.size() < 8192; ++i) {
    junk += static_cast<char>((i * 131 + 7) % 256);
  }
  WriteFile(store, junk);
  for (const auto& args : {std::vector<std::string>{"--headless"}, std::vector<std::string>{"store", "dump"},
                           std::vector<std::string>{"store", "set", "k", "v"}}) {
    SCOPED_TRACE(args.front());
    const Outcome run = RunIn(DataDir(), args);
    // Here the message must name the store file itself, not just the directory that holds it.
    ExpectOneClearLine(run, store.string());
    EXPECT_NE(run.err.find("not a database"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadFile(store), junk);
  // SQLite keeps its write-ahead log and rollback journal beside the database under these
  // suffixes; a refused file must not gain either.
  EXPECT_FALSE(fs::exists(store.string() + "-wal"));
  EXPECT_FALSE(fs::exists(store.string() + "-journal"));
}

}  // namespace
}  // namespace quarrow::qa
