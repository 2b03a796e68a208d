// The leaderboards and achievements of CloudFolderServices.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/CloudFolderServices.h"
#include "platform/FolderFiles.h"
#include "platform/JsonRecord.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace quarrow {

namespace fs = std::filesystem;

namespace {

// A board entry or an achievements file is a few dozen bytes; far more is not ours.
constexpr std::size_t kMaxEntryBytes = 4096;
constexpr std::size_t kMaxAchievementsBytes = 64 * 1024;
// Checked on reading and before adding an entry, so UpdateAchievement never grows a list to a
// count that ReadAchievements would reject as damaged.
constexpr std::size_t kMaxAchievements = 256;
// Counted in bytes; HexKey writes two digits per byte, so an entry's file name has at most 40
// characters.
constexpr std::size_t kMaxPlayerName = 20;

// Turns a player name into a file name, two lower-case hex digits per byte: "Al" gives "416c".
// Names that differ only in case stay apart even on a file system that ignores case, and a dot in
// a name cannot act as path syntax.
std::string HexKey(const std::string& name) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    key.push_back(kDigits[b >> 4]);
    key.push_back(kDigits[b & 0xF]);
  }
  return key;
}

// Tells whether a file name could have come from HexKey for a name of 1 to 20 bytes. LoadScores
// skips whatever fails this, so other files in a board folder are neither read nor put aside.
bool IsHexKey(const std::string& name) {
  if (name.empty() || name.size() > 2 * kMaxPlayerName || name.size() % 2 != 0) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<Json> ParseAsciiObject(const FolderFiles::Bytes& bytes, std::string& error) {
  // The byte check comes first, so raw NUL and non-ASCII bytes never reach the JSON parser.
  for (const std::uint8_t b : bytes) {
    if (b == 0 || b >= 0x80) {
      error = "not ASCII";
      return std::nullopt;
    }
  }
  return ParseJsonObject(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

// A JSON integer in [0, max]; nullopt for anything else (a real, a string, out of range).
std::optional<std::int64_t> NonNegative(const Json& j, const char* key,
                                        std::int64_t max = std::numeric_limits<std::int64_t>::max()) {
  const auto it = j.find(key);
  if (it == j.end()) {
    return std::nullopt;
  }
  // The unsigned form is compared as uint64 before the cast, so a file value of
  // 9223372036854775808, one above the int64 maximum, is refused instead of turning negative.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    return v <= static_cast<std::uint64_t>(max) ? std::optional<std::int64_t>(static_cast<std::int64_t>(v))
                                                : std::nullopt;
  }
  if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    return v >= 0 && v <= max ? std::optional<std::int64_t>(v) : std::nullopt;
  }
  return std::nullopt;
}

// The entry a board file holds when it is well-formed and its player owns the file.
std::optional<LeaderboardEntry> ParseEntry(const FolderFiles::Bytes& bytes, const std::string& fileKey,
                                           std::string& error) {
  const std::optional<Json> j = ParseAsciiObject(bytes, error);
  if (!j) {
    return std::nullopt;
  }
  const auto player = j->find("player");
  if (player == j->end() || !player->is_string() ||
      !CloudFolderServices::IsValidPlayerName(player->get<std::string>())) {
    error = "player: not a player name";
    return std::nullopt;
  }
  LeaderboardEntry entry;
  entry.playerName = player->get<std::string>();
  // The file name must be the key of the player named inside, so a file copied to another key is
  // rejected. It also means a board yields at most one entry per player, which LoadScores relies
  // on when it looks for the player's own.
  if (HexKey(entry.playerName) != fileKey) {
    error = "player: not the player of this file";
    return std::nullopt;
  }
  const std::optional<std::int64_t> value = NonNegative(*j, "value");
  const std::optional<std::int64_t> date = NonNegative(*j, "date");
  if (!value || !date) {
    error = !value ? "value: not a whole number of 0 or more" : "date: not a whole number of 0 or more";
    return std::nullopt;
  }
  entry.value = *value;
  entry.date = *date;
  return entry;
}

FolderFiles::Bytes TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

// Binds a callback and copies of its arguments into a task without parameters for Post or
// PostFromWorker. A null callback becomes a task that does nothing.
template <class Callback, class... Args>
auto Answer(Callback done, Args... args) {
  return [done = std::move(done), args...] {
    if (done) {
      done(args...);
    }
  };
}

}  // namespace

// A name has 1 to 20 bytes, starts with a letter or digit and does not end in a space. isalnum
// depends on the locale, but the all_of test covers the first byte too and admits only ASCII.
bool CloudFolderServices::IsValidPlayerName(const std::string& name) {
  if (name.empty() || name.size() > kMaxPlayerName || name.back() == ' ' ||
      !std::isalnum(static_cast<unsigned char>(name.front()))) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-' || c == '.';
  });
}

// Uses USER, or the password database when USER is unset or empty. Each character is tested as a
// one-character name, so only letters and digits stay, and a lower-case first letter is raised:
// "j.doe_1" becomes "Jdoe1". If nothing usable is left, the result is "Player".
std::string CloudFolderServices::DefaultPlayerName() {
  std::string login;
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') {
    login = user;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name != nullptr) {
    login = entry->pw_name;
  }
  std::string name;
  for (const char c : login) {
    const std::string one(1, c);
    if (name.size() < kMaxPlayerName && c != ' ' && IsValidPlayerName(one)) {
      name.push_back(c);
    }
  }
  if (!name.empty()) {
    name[0] = static_cast<char>(name[0] >= 'a' && name[0] <= 'z' ? name[0] - 'a' + 'A' : name[0]);
  }
  return IsValidPlayerName(name) ? name : "Player";
}

// The stored name is checked on each read, so an unset or unusable preference falls back to the
// default name instead of reaching HexKey.
std::string CloudFolderServices::PlayerName() const {
  const std::string stored = PlayerPrefs::GetString(kPlayerNameKey, "");
  return IsValidPlayerName(stored) ? stored : DefaultPlayerName();
}

// Stores a new name and, when signed in, carries the old name's best scores and achievements over.
// The order matters: results are read under the old name, then the name is stored, then the scores
// are reported, since ReportScore files a score under what PlayerName() returns at the call. If
// the name is not persisted, nothing is copied. Carried scores get the current time as their date.
bool CloudFolderServices::SetPlayerName(const std::string& name) {
  if (!IsValidPlayerName(name)) {
    Debug::LogWarning("Player name refused: \"" + name + "\"");
    return false;
  }
  const std::string before = PlayerName();
  if (name == before) {
    return true;
  }
  // What the old name holds goes with the player; the old entries stay for any other
  // device that still plays under that name.
  std::vector<std::pair<std::string, std::int64_t>> bests;
  std::optional<std::vector<AchievementProgress>> unlocked;
  if (authenticated_) {
    // What was reported under the old name is on file first; nothing runs meanwhile, as
    // only this thread queues work.
    worker_.Flush();
    std::error_code ec;
    const fs::path boards = fs::path(folder_) / "leaderboards";
    for (fs::directory_iterator it(boards, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string board = it->path().filename().string();
      if (!IsValidSavedGameName(board)) {
        continue;
      }
      const std::string what = "Leaderboard entry \"" + board + "/" + HexKey(before) + "\"";
      const auto read = FolderFiles::ReadPlainFile((it->path() / HexKey(before)).string(), kMaxEntryBytes, what);
      std::string error;
      if (read && read->exists && !read->tooLarge) {
        if (const std::optional<LeaderboardEntry> e = ParseEntry(read->bytes, HexKey(before), error)) {
          bests.emplace_back(board, e->value);
        }
      }
    }
    unlocked = ReadAchievements(before);
  }
  if (!PlayerPrefs::Persisted(PlayerPrefs::SetString(kPlayerNameKey, name))) {
    return false;
  }
  for (const auto& [board, value] : bests) {
    ReportScore(value, board, nullptr);
  }
  if (unlocked && !unlocked->empty()) {
    Submit(
        [this, player = name, now = Now(), list = std::move(*unlocked)] {
          // Merges into whatever the new name already has, keeping the higher percent and steps.
          // The newly flag is dropped, so carrying over raises no AchievementUnlocked event.
          for (const AchievementProgress& a : list) {
            bool newly = false;
            (void)UpdateAchievement(
                player, now, a.id,
                [&a](AchievementProgress& mine) {
                  mine.percent = std::max(mine.percent, a.percent);
                  mine.steps = std::max(mine.steps, a.steps);
                  // mine.unlocked still shows the state before this change, as UpdateAchievement
                  // recomputes it after the callback. If both are unlocked the earlier date wins,
                  // so 100 against 200 keeps 100; if only the old one is, its date is taken.
                  if (a.unlocked && (!mine.unlocked || a.date < mine.date)) {
                    mine.date = a.date;
                  }
                },
                newly);
          }
        },
        false);
  }
  return true;
}

// clock, when set, replaces the system time. Callers read it before queueing a job, so a date
// tells when something was reported and not when the worker got to it.
std::int64_t CloudFolderServices::Now() const {
  return clock ? clock() : static_cast<std::int64_t>(std::time(nullptr));
}

std::string CloudFolderServices::BoardFolder(const std::string& leaderboardId) const {
  return (fs::path(folder_) / "leaderboards" / leaderboardId).string();
}

std::string CloudFolderServices::AchievementsFolder() const { return (fs::path(folder_) / "achievements").string(); }

// ---------------------------------------------------------------- leaderboards

void CloudFolderServices::ReportScore(std::int64_t score, const std::string& leaderboardId, ReportCallback done) {
  if (!authenticated_) {
    Post(Answer(std::move(done), false));  // not signed in: refused
    return;
  }
  if (!IsValidSavedGameName(leaderboardId) || score < 0) {
    Debug::LogWarning("Score " + std::to_string(score) + " for leaderboard \"" + leaderboardId + "\" refused");
    Post(Answer(std::move(done), false));
    return;
  }
  // Player name and time are captured now, on the calling thread, so a later SetPlayerName does
  // not redirect a score already queued.
  Submit(
      [this, score, leaderboardId, player = PlayerName(), now = Now(), done = std::move(done)]() mutable {
        bool ok = false;
        const std::string folder = BoardFolder(leaderboardId);
        const std::string key = HexKey(player);
        const std::string what = "Leaderboard entry \"" + leaderboardId + "/" + key + "\"";
        std::error_code ec;
        fs::create_directories(folder, ec);
        const std::optional<FolderFiles::ReadResult> read =
            FolderFiles::ReadPlainFile((fs::path(folder) / key).string(), kMaxEntryBytes, what);
        std::optional<LeaderboardEntry> best;
        // An empty read means the reading itself failed, which differs from a file that does not
        // exist. In the first case nothing is written and ok stays false, so an entry that may
        // still be good is not replaced; in the second the score becomes the first entry.
        if (read && read->exists) {
          std::string error = "larger than 4 KiB";
          best = read->tooLarge ? std::nullopt : ParseEntry(read->bytes, key, error);
          if (!best) {
            Debug::LogWarning(what + " is damaged (" + error + "); it is kept aside and written afresh");
            FolderFiles::KeepAside(folder, key, what);
          }
        }
        // An equal score succeeds without a write, so the entry keeps its earlier date, which
        // ranks it higher in a tie.
        if (best && best->value >= score) {
          ok = true;  // the board keeps the best
        } else if (read) {
          Json j = Json::object();
          j["player"] = player;
          j["value"] = score;
          j["date"] = now;
          ok = FolderFiles::WriteAtomically(folder, key, TextBytes(ToCompactText(j)), what);
        }
        PostFromWorker(Answer(std::move(done), ok));
      },
      false);
}

// Reads the board's files on the worker, ranks them all, then cuts out the rows asked for. A
// refused request answers without setting valid; a board that has no folder yet answers as valid
// with no scores. Collection and time span are ignored.
void CloudFolderServices::LoadScores(const std::string& leaderboardId, LeaderboardStart start, int rowCount,
                                     LeaderboardCollection /*collection*/, LeaderboardTimeSpan /*timeSpan*/,
                                     ScoresCallback done) {
  const auto answer = [](ScoresCallback reply, LeaderboardScoreData data) {
    return [reply = std::move(reply), data = std::move(data)] {
      if (reply) {
        reply(data);
      }
    };
  };
  LeaderboardScoreData data;
  data.leaderboardId = leaderboardId;
  if (!authenticated_ || !IsValidSavedGameName(leaderboardId)) {
    Post(answer(std::move(done), std::move(data)));
    return;
  }
  Submit(
      [this, answer, leaderboardId, start, rowCount, me = PlayerName(), data = std::move(data),
       done = std::move(done)]() mutable {
        data.valid = true;
        const std::string folder = BoardFolder(leaderboardId);
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
          const std::string name = it->path().filename().string();
          if (IsHexKey(name)) {
            names.push_back(name);
          }
        }
        // Directory order is unspecified, so sorting first makes the cut to kMaxBoardFiles pick
        // the same files on each load.
        std::sort(names.begin(), names.end());
        if (names.size() > static_cast<std::size_t>(kMaxBoardFiles)) {
          Debug::LogWarning("Leaderboard \"" + leaderboardId + "\" has more than " + std::to_string(kMaxBoardFiles) +
                            " entries; only the first are read");
          names.resize(static_cast<std::size_t>(kMaxBoardFiles));
        }
        for (const std::string& name : names) {
          const std::string what = "Leaderboard entry \"" + leaderboardId + "/" + name + "\"";
          const std::optional<FolderFiles::ReadResult> read =
              FolderFiles::ReadPlainFile((fs::path(folder) / name).string(), kMaxEntryBytes, what);
          if (!read || !read->exists) {
            continue;
          }
          std::string error = "larger than 4 KiB";
          std::optional<LeaderboardEntry> entry = read->tooLarge ? std::nullopt : ParseEntry(read->bytes, name, error);
          if (!entry) {
            Debug::LogWarning(what + " is damaged (" + error + "); it is kept aside and not shown");
            FolderFiles::KeepAside(folder, name, what);
            continue;
          }
          entry->own = entry->playerName == me;
          data.scores.push_back(std::move(*entry));
        }
        // Higher values come first; ties go to the earlier date, then to the name. Ranks are the
        // positions counted from 1, so tied values still get different ranks.
        std::sort(data.scores.begin(), data.scores.end(), [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
          if (a.value != b.value) {
            return a.value > b.value;
          }
          return a.date != b.date ? a.date < b.date : a.playerName < b.playerName;
        });
        // ownIndex stays at size() when the player has no entry, and the window then starts at the
        // top even for PlayerCentered. playerScore is copied before the rows are cut, so it is
        // filled even if the player's row falls outside them.
        std::size_t ownIndex = data.scores.size();
        for (std::size_t i = 0; i < data.scores.size(); ++i) {
          data.scores[i].rank = static_cast<int>(i + 1);
          if (data.scores[i].own) {
            data.playerScore = data.scores[i];
            ownIndex = i;
          }
        }
        const auto rows = static_cast<std::size_t>(std::max(0, rowCount));
        std::size_t first = 0;
        // Centers the window on the player, then pulls it back so that it does not run past the
        // end. With 10 scores, 5 rows and ownIndex 8, first is 8 - 2 = 6, limited to 10 - 5 = 5,
        // so ranks 6 to 10 are returned. With ownIndex 1 it starts at 0, since 1 - 2 would wrap
        // around in the unsigned type.
        if (start == LeaderboardStart::PlayerCentered && ownIndex < data.scores.size()) {
          first = ownIndex >= rows / 2 ? ownIndex - rows / 2 : 0;
          first = std::min(first, data.scores.size() > rows ? data.scores.size() - rows : 0);
        }
        const std::size_t last = std::min(data.scores.size(), first + rows);
        data.scores = std::vector<LeaderboardEntry>(data.scores.begin() + static_cast<std::ptrdiff_t>(first),
                                                    data.scores.begin() + static_cast<std::ptrdiff_t>(last));
        PostFromWorker(answer(std::move(done), std::move(data)));
      },
      true);
}

// ---------------------------------------------------------------- achievements

std::optional<std::vector<AchievementProgress>> CloudFolderServices::ReadAchievements(const std::string& player) const {
  const std::string folder = AchievementsFolder();
  const std::string key = HexKey(player);
  const std::string what = "Achievements \"" + key + "\"";
  const std::optional<FolderFiles::ReadResult> read =
      FolderFiles::ReadPlainFile((fs::path(folder) / key).string(), kMaxAchievementsBytes, what);
  // No value means the file could not be read; an empty list means it does not exist or was
  // damaged. UpdateAchievement depends on the difference: it gives up on the first and starts a
  // new list on the second.
  if (!read) {
    return std::nullopt;
  }
  std::vector<AchievementProgress> list;
  if (!read->exists) {
    return list;
  }
  std::string error = "larger than 64 KiB";
  std::optional<Json> j = read->tooLarge ? std::nullopt : ParseAsciiObject(read->bytes, error);
  // One malformed entry rejects the whole file. KeepAside runs before the empty list is returned,
  // because the write that may follow goes to the same file name.
  const auto damaged = [&](const std::string& why) {
    Debug::LogWarning(what + " is damaged (" + why + "); it is kept aside and written afresh");
    FolderFiles::KeepAside(folder, key, what);
    return std::vector<AchievementProgress>();
  };
  if (!j) {
    return damaged(error);
  }
  const auto owner = j->find("player");
  if (owner == j->end() || !owner->is_string() || owner->get<std::string>() != player) {
    return damaged("player: not the player of this file");
  }
  const auto all = j->find("achievements");
  if (all == j->end() || !all->is_object() || all->size() > kMaxAchievements) {
    return damaged("achievements: not an object of at most 256 entries");
  }
  for (const auto& [id, value] : all->items()) {
    AchievementProgress a;
    a.id = id;
    // For a value that is not an object, percent becomes value.end() and steps and date stay
    // empty, so the check below rejects it before percent is dereferenced.
    const auto percent = value.is_object() ? value.find("percent") : value.end();
    const std::optional<std::int64_t> steps =
        value.is_object() ? NonNegative(value, "steps", std::numeric_limits<std::int32_t>::max()) : std::nullopt;
    const std::optional<std::int64_t> date = value.is_object() ? NonNegative(value, "date") : std::nullopt;
    if (!IsValidSavedGameName(id) || percent == value.end() || !percent->is_number() || !steps || !date) {
      return damaged("achievement \"" + id.substr(0, 100) + "\": not a well-formed entry");
    }
    a.percent = percent->get<double>();
    if (!std::isfinite(a.percent) || a.percent < 0 || a.percent > 100) {
      return damaged("achievement \"" + id + "\": percent: not 0 to 100");
    }
    a.steps = static_cast<std::int32_t>(*steps);
    a.date = *date;
    a.unlocked = a.percent >= 100;
    list.push_back(std::move(a));
  }
  return list;
}

// Replaces the player's whole file, so list must hold every achievement to be kept, not just the
// changed one. The unlocked flag is not written; ReadAchievements derives it from percent.
bool CloudFolderServices::WriteAchievements(const std::string& player,
                                            const std::vector<AchievementProgress>& list) const {
  Json all = Json::object();
  for (const AchievementProgress& a : list) {
    Json one = Json::object();
    one["percent"] = a.percent;
    one["steps"] = a.steps;
    one["date"] = a.date;
    all[a.id] = std::move(one);
  }
  Json j = Json::object();
  j["player"] = player;
  j["achievements"] = std::move(all);
  const std::string folder = AchievementsFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string key = HexKey(player);
  return FolderFiles::WriteAtomically(folder, key, TextBytes(ToCompactText(j)), "Achievements \"" + key + "\"");
}

// Reads the player's list, lets change edit one entry, adding it if it is new, and writes the full
// list back. Nothing locks the file between read and write, so the callers here run it only inside
// jobs given to Submit.
bool CloudFolderServices::UpdateAchievement(const std::string& player, std::int64_t now, const std::string& id,
                                            const std::function<void(AchievementProgress&)>& change,
                                            bool& newlyUnlocked) const {
  newlyUnlocked = false;
  if (!IsValidSavedGameName(id)) {
    return false;
  }
  std::optional<std::vector<AchievementProgress>> list = ReadAchievements(player);
  if (!list) {
    return false;
  }
  auto it = std::find_if(list->begin(), list->end(), [&](const AchievementProgress& a) { return a.id == id; });
  if (it == list->end()) {
    if (list->size() >= kMaxAchievements) {
      return false;
    }
    list->push_back(AchievementProgress{id});
    it = list->end() - 1;
  }
  // Taken before change runs, so newlyUnlocked is set only when percent first reaches 100 and not
  // on later updates of an unlocked achievement.
  const bool was = it->unlocked;
  change(*it);
  it->unlocked = it->percent >= 100;
  if (it->unlocked && !was) {
    it->date = it->date > 0 ? it->date : now;  // a date carried over from another name stays
    newlyUnlocked = true;
  }
  return WriteAchievements(player, *list);
}

void CloudFolderServices::ReportProgress(const std::string& achievementId, double percent, ReportCallback done) {
  if (!authenticated_ || !std::isfinite(percent)) {
    Post(Answer(std::move(done), false));
    return;
  }
  // Progress cannot go down and stays within 0 to 100: with 40 stored, a report of 25 leaves 40
  // and one of 130 gives 100.
  Submit(
      [this, achievementId, percent, player = PlayerName(), now = Now(), done = std::move(done)]() mutable {
        bool unlocked = false;
        const bool ok = UpdateAchievement(
            player, now, achievementId,
            [percent](AchievementProgress& a) { a.percent = std::max(a.percent, std::clamp(percent, 0.0, 100.0)); },
            unlocked);
        // One posted task does both steps, so the caller's callback has run before the listeners
        // of AchievementUnlocked hear of it.
        PostFromWorker([this, done = std::move(done), ok, unlocked, achievementId] {
          if (done) {
            done(ok);
          }
          if (unlocked) {
            AchievementUnlocked.Invoke(achievementId);
          }
        });
      },
      true);
}

void CloudFolderServices::IncrementAchievement(const std::string& achievementId, std::int32_t steps,
                                               ReportCallback done) {
  if (!authenticated_ || steps <= 0) {
    Post(Answer(std::move(done), false));
    return;
  }
  Submit(
      [this, achievementId, steps, player = PlayerName(), now = Now(), done = std::move(done)]() mutable {
        bool unlocked = false;
        // The sum stops at the int32 maximum instead of overflowing. With 2147483640 stored and 10
        // more steps, the stored count exceeds 2147483647 - 10, so the result is 2147483647. The
        // subtraction itself cannot overflow, as steps of 0 or less were refused above.
        const bool ok = UpdateAchievement(
            player, now, achievementId,
            [steps](AchievementProgress& a) {
              a.steps = a.steps > std::numeric_limits<std::int32_t>::max() - steps
                            ? std::numeric_limits<std::int32_t>::max()
                            : a.steps + steps;
            },
            unlocked);
        PostFromWorker(Answer(std::move(done), ok));
      },
      true);
}

// Answers false with an empty list when not signed in or when the file cannot be read. A player
// with no file yet gets true with an empty list.
void CloudFolderServices::LoadAchievements(AchievementsCallback done) {
  const auto answer = [](AchievementsCallback reply, std::optional<std::vector<AchievementProgress>> list) {
    return [reply = std::move(reply), ok = list.has_value(), list = list.value_or(std::vector<AchievementProgress>())] {
      if (reply) {
        reply(ok, list);
      }
    };
  };
  if (!authenticated_) {
    Post(answer(std::move(done), std::nullopt));
    return;
  }
  Submit([this, answer, player = PlayerName(),
          done = std::move(done)]() mutable { PostFromWorker(answer(std::move(done), ReadAchievements(player))); },
         true);
}

}  // namespace quarrow
