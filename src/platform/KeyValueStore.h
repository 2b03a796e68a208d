#pragma once
// The persistent key-value store: strings and integers under string keys, in one SQLite
// file (WAL). Every write is committed before the call returns, so a killed process loses
// nothing it was told to store.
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

  // Writes return false (after logging one error line) when the database refused.
  bool SetString(const std::string& key, const std::string& value);
  bool SetInt(const std::string& key, std::int64_t value);
  bool DeleteKey(const std::string& key);

  // All entries, ordered by key.
  [[nodiscard]] std::vector<StoreEntry> All() const;
  // All entries as one compact JSON object (strings as strings, integers as numbers).
  [[nodiscard]] std::string DumpJson() const;

  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  KeyValueStore(sqlite3* db, std::string path);
  bool Write(const std::string& key, const StoreValue& value);
  struct Statements;
  sqlite3* db_;
  std::string path_;
  std::unique_ptr<Statements> stmts_;
};

// The game's view of the store, as game code calls it. The app installs the store once at
// start-up (tests install an in-memory one). With no store installed, reads give the
// fallbacks and writes are dropped with an error line.
namespace PlayerPrefs {
void Use(KeyValueStore* store);
[[nodiscard]] KeyValueStore* Store();
[[nodiscard]] bool HasKey(const std::string& key);
[[nodiscard]] std::string GetString(const std::string& key, const std::string& fallback = "");
// An integer entry outside the range of int reads as the fallback.
[[nodiscard]] int GetInt(const std::string& key, int fallback = 0);
void SetString(const std::string& key, const std::string& value);
void SetInt(const std::string& key, int value);
void DeleteKey(const std::string& key);
}  // namespace PlayerPrefs

}  // namespace quarrow
