#include "platform/KeyValueStore.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <utility>

#include "platform/Log.h"

namespace quarrow {

namespace {

constexpr std::int64_t kKindString = 0;
constexpr std::int64_t kKindInteger = 1;
constexpr int kBusyTimeoutMs = 1000;

// Resets a statement when a call is done with it, so that no read stays open between
// calls (an open read would pin an old snapshot and hide other processes' writes).
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void BindInt(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  int Step() { return sqlite3_step(stmt_); }
  [[nodiscard]] std::string ColumnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    const int size = sqlite3_column_bytes(stmt_, index);
    return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(size));
  }
  [[nodiscard]] std::int64_t ColumnInt(int index) const { return sqlite3_column_int64(stmt_, index); }

  // The value of a row whose columns are kind, text, num from firstColumn on.
  [[nodiscard]] StoreValue ColumnValue(int firstColumn) const {
    if (ColumnInt(firstColumn) == kKindInteger) {
      return ColumnInt(firstColumn + 2);
    }
    return ColumnText(firstColumn + 1);
  }

 private:
  sqlite3_stmt* stmt_;
};

// SQLite's message, with the system's reason when there is one ("unable to open database
// file" alone does not say why).
std::string Describe(sqlite3* db) {
  std::string message = sqlite3_errmsg(db);
  if (const int code = sqlite3_system_errno(db); code != 0) {
    message += std::string(" (") + std::strerror(code) + ")";
  }
  return message;
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = Describe(db);
    return false;
  }
  return true;
}

}  // namespace

struct KeyValueStore::Statements {
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* all = nullptr;

  ~Statements() {
    for (sqlite3_stmt* stmt : {get, put, remove, all}) {
      sqlite3_finalize(stmt);
    }
  }
};

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = "cannot open store " + path + ": " + (db != nullptr ? Describe(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  // SQLite opens lazily; these statements read the file now, so that a file that is not a
  // database or cannot be written is reported here and not at the first save.
  std::string reason;
  const bool ready = Exec(db, "PRAGMA journal_mode=WAL", reason) && Exec(db, "PRAGMA synchronous=NORMAL", reason) &&
                     Exec(db,
                          "CREATE TABLE IF NOT EXISTS entries("
                          "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, num INTEGER)",
                          reason);
  if (ready && sqlite3_db_readonly(db, "main") == 1) {
    reason = "the file is read-only";
  }
  if (!ready || !reason.empty()) {
    error = "cannot open store " + path + ": " + reason;
    sqlite3_close(db);
    return nullptr;
  }

  std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, path));
  Statements& s = *store->stmts_;
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&s.get, "SELECT kind, text, num FROM entries WHERE key = ?1"},
      {&s.put, "INSERT OR REPLACE INTO entries(key, kind, text, num) VALUES(?1, ?2, ?3, ?4)"},
      {&s.remove, "DELETE FROM entries WHERE key = ?1"},
      {&s.all, "SELECT key, kind, text, num FROM entries ORDER BY key"},
  };
  for (const auto& [stmt, sql] : statements) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
      error = "cannot open store " + path + ": " + sqlite3_errmsg(db);
      return nullptr;
    }
  }
  return store;
}

KeyValueStore::KeyValueStore(sqlite3* db, std::string path)
    : db_(db), path_(std::move(path)), stmts_(std::make_unique<Statements>()) {}

KeyValueStore::~KeyValueStore() {
  stmts_.reset();
  sqlite3_close(db_);
}

bool KeyValueStore::HasKey(const std::string& key) const { return Get(key).has_value(); }

std::optional<StoreValue> KeyValueStore::Get(const std::string& key) const {
  StatementUse use(stmts_->get);
  use.BindText(1, key);
  const int rc = use.Step();
  if (rc == SQLITE_ROW) {
    return use.ColumnValue(0);
  }
  if (rc != SQLITE_DONE) {
    Debug::LogError("KeyValueStore: cannot read \"" + key + "\" from " + path_ + ": " + sqlite3_errmsg(db_));
  }
  return std::nullopt;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) const {
  const std::optional<StoreValue> value = Get(key);
  if (!value) {
    return fallback;
  }
  if (const auto* number = std::get_if<std::int64_t>(&*value)) {
    return std::to_string(*number);
  }
  return std::get<std::string>(*value);
}

std::int64_t KeyValueStore::GetInt(const std::string& key, std::int64_t fallback) const {
  const std::optional<StoreValue> value = Get(key);
  if (const auto* number = value ? std::get_if<std::int64_t>(&*value) : nullptr) {
    return *number;
  }
  return fallback;
}

bool KeyValueStore::SetString(const std::string& key, const std::string& value) { return Write(key, value); }

bool KeyValueStore::SetInt(const std::string& key, std::int64_t value) { return Write(key, value); }

bool KeyValueStore::Write(const std::string& key, const StoreValue& value) {
  StatementUse use(stmts_->put);
  use.BindText(1, key);
  if (const auto* number = std::get_if<std::int64_t>(&value)) {
    use.BindInt(2, kKindInteger);
    use.BindInt(4, *number);
  } else {
    use.BindInt(2, kKindString);
    use.BindText(3, std::get<std::string>(value));
  }
  if (use.Step() != SQLITE_DONE) {
    Debug::LogError("KeyValueStore: cannot write \"" + key + "\" to " + path_ + ": " + sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

bool KeyValueStore::DeleteKey(const std::string& key) {
  StatementUse use(stmts_->remove);
  use.BindText(1, key);
  if (use.Step() != SQLITE_DONE) {
    Debug::LogError("KeyValueStore: cannot delete \"" + key + "\" from " + path_ + ": " + sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

std::vector<StoreEntry> KeyValueStore::All() const {
  std::vector<StoreEntry> entries;
  StatementUse use(stmts_->all);
  int rc = use.Step();
  for (; rc == SQLITE_ROW; rc = use.Step()) {
    entries.push_back({use.ColumnText(0), use.ColumnValue(1)});
  }
  if (rc != SQLITE_DONE) {
    Debug::LogError("KeyValueStore: cannot list the entries of " + path_ + ": " + sqlite3_errmsg(db_));
  }
  return entries;
}

std::string KeyValueStore::DumpJson() const {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (StoreEntry& entry : All()) {
    if (auto* number = std::get_if<std::int64_t>(&entry.value)) {
      object[std::move(entry.key)] = *number;
    } else {
      object[std::move(entry.key)] = std::move(std::get<std::string>(entry.value));
    }
  }
  // Stored texts need not be UTF-8; replace bad bytes rather than throw.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace PlayerPrefs {

namespace {
KeyValueStore*& Installed() {
  static KeyValueStore* store = nullptr;
  return store;
}

KeyValueStore* StoreForWrite(const std::string& key) {
  KeyValueStore* store = Installed();
  if (store == nullptr) {
    Debug::LogError("PlayerPrefs: no store installed; \"" + key + "\" is not saved");
  }
  return store;
}
}  // namespace

void Use(KeyValueStore* store) { Installed() = store; }

KeyValueStore* Store() { return Installed(); }

bool HasKey(const std::string& key) {
  const KeyValueStore* store = Installed();
  return store != nullptr && store->HasKey(key);
}

std::string GetString(const std::string& key, const std::string& fallback) {
  const KeyValueStore* store = Installed();
  return store != nullptr ? store->GetString(key, fallback) : fallback;
}

int GetInt(const std::string& key, int fallback) {
  const KeyValueStore* store = Installed();
  if (store == nullptr) {
    return fallback;
  }
  const std::int64_t value = store->GetInt(key, fallback);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return fallback;
  }
  return static_cast<int>(value);
}

void SetString(const std::string& key, const std::string& value) {
  if (KeyValueStore* store = StoreForWrite(key)) {
    (void)store->SetString(key, value);
  }
}

void SetInt(const std::string& key, int value) {
  if (KeyValueStore* store = StoreForWrite(key)) {
    (void)store->SetInt(key, value);
  }
}

void DeleteKey(const std::string& key) {
  if (KeyValueStore* store = StoreForWrite(key)) {
    (void)store->DeleteKey(key);
  }
}

}  // namespace PlayerPrefs

}  // namespace quarrow
