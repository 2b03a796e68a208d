#pragma once
// The persistent key-value store: strings and integers under string keys, in one SQLite
// file (WAL). Every write is committed before the call returns, so a killed process loses
// nothing it was told to store. PlayerPrefs, the game's view of it, keeps what the store
// refuses (a full disk, a lock held by another program) in memory and writes it later.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace quarrow {

using StoreValue = std::variant<std::string, std::int64_t>;

struct StoreEntry {
  std::string key;
  StoreValue value;
};

// Why the store refused a write, in the words a player reads ("disk full").
enum class StoreFailure { None, Locked, Full, ReadOnly, WriteError, Other };

// One write of a batch: a value to store, or nullopt to delete the key.
struct StoreWrite {
  std::string key;
  std::optional<StoreValue> value;
};

class KeyValueStore {
 public:
  // Opens (creating when needed) the store at path; ":memory:" gives a private in-memory
  // store. On failure returns null and fills error with one readable line.
  [[nodiscard]] static std::unique_ptr<KeyValueStore> Open(const std::string& path, std::string& error);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  [[nodiscard]] bool HasKey(const std::string& key) const;
  [[nodiscard]] std::optional<StoreValue> Get(const std::string& key) const;
  // A string read of an integer entry gives its decimal text; an integer read of a string
  // entry gives the fallback.
  [[nodiscard]] std::string GetString(const std::string& key, const std::string& fallback = "") const;
  [[nodiscard]] std::int64_t GetInt(const std::string& key, std::int64_t fallback = 0) const;

  // Writes return false when the database refused; LastFailure and LastError say why.
  // Nothing is logged here: the caller decides how often to tell.
  [[nodiscard]] bool SetString(const std::string& key, const std::string& value);
  [[nodiscard]] bool SetInt(const std::string& key, std::int64_t value);
  [[nodiscard]] bool DeleteKey(const std::string& key);
  // All writes in one transaction: every one of them is stored, or none.
  [[nodiscard]] bool Apply(const std::vector<StoreWrite>& writes);
  // A real commit that leaves the entries as they were: shows at start-up whether the
  // store can be written (space, permissions, locks), not only opened.
  [[nodiscard]] bool CheckWritable();
  [[nodiscard]] StoreFailure LastFailure() const { return lastFailure_; }
  [[nodiscard]] const std::string& LastError() const { return lastError_; }
  // How long a write waits for another connection's lock before it is refused (1 s when
  // opened).
  void SetBusyTimeout(int milliseconds);

  // All entries, ordered by key.
  [[nodiscard]] std::vector<StoreEntry> All() const;
  // All entries as one compact JSON object (strings as strings, integers as numbers).
  [[nodiscard]] std::string DumpJson() const;

  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  KeyValueStore(sqlite3* db, std::string path);
  bool Write(const std::string& key, const StoreValue& value);
  bool Remove(const std::string& key);
  bool Fail();
  struct Statements;
  sqlite3* db_;
  std::string path_;
  std::unique_ptr<Statements> stmts_;
  StoreFailure lastFailure_ = StoreFailure::None;
  std::string lastError_;
};

// A short reason for a failure kind, as the player reads it: "disk full".
[[nodiscard]] std::string DescribeFailure(StoreFailure failure);

// What became of a write through PlayerPrefs.
enum class [[nodiscard]] SaveResult {
  Saved,    // committed to the store
  Kept,     // refused by the store; the newest value per key is kept in memory and retried
  Dropped,  // no store installed: nothing kept
};

// The game's view of the store, as game code calls it. The app installs the store once at
// start-up (tests install an in-memory one). With no store installed, reads give the
// fallbacks and writes are dropped with an error line.
//
// A write the store refuses is kept in memory (the newest value per key) and read back from
// there; later writes wait with it, in order, until a retry writes them all in one
// transaction. Each kind of failure is logged once, with its reason, and the recovery once.
namespace PlayerPrefs {
// Installing a store (or none) forgets what was kept for the previous one.
void Use(KeyValueStore* store);
[[nodiscard]] KeyValueStore* Store();
[[nodiscard]] bool HasKey(const std::string& key);
[[nodiscard]] std::string GetString(const std::string& key, const std::string& fallback = "");
// An integer entry outside the range of int reads as the fallback.
[[nodiscard]] int GetInt(const std::string& key, int fallback = 0);
[[nodiscard]] SaveResult SetString(const std::string& key, const std::string& value);
[[nodiscard]] SaveResult SetInt(const std::string& key, int value);
[[nodiscard]] SaveResult DeleteKey(const std::string& key);

// How long a game write waits for another connection's lock: short, so that a held lock
// costs a frame at most this once, and then the value is kept.
inline constexpr int kWriteBusyTimeoutMs = 50;
// For a caller with nothing to add to a write's outcome: a kept value is retried, and both
// kept and dropped values are reported, by PlayerPrefs itself. True when the value is in
// the store or will be written to it.
inline bool Persisted(SaveResult result) { return result != SaveResult::Dropped; }
// Seconds between retries while values are kept.
inline constexpr float kRetrySeconds = 0.5F;
// Called once a frame with the frame's unscaled seconds: retries the kept values, without
// waiting for a lock, every kRetrySeconds. Does nothing while nothing is kept.
void Update(float unscaledSeconds);
// One retry now; waits up to waitMilliseconds for a lock. True when nothing is kept after it.
bool Flush(int waitMilliseconds);
// Keys whose newest value has not reached the store, in the order they were first kept.
[[nodiscard]] std::vector<std::string> UnsavedKeys();
// Why saving fails ("disk full"), or empty while it works.
[[nodiscard]] std::string FailureReason();
}  // namespace PlayerPrefs

}  // namespace quarrow
