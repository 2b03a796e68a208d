/*
 * Stores text and 64-bit integer values by key in one SQLite table, and layers on top of it a set
 * of process-wide functions that go on working while writes fail. A store is opened with its four
 * statements prepared once; reads and writes bind, step and reset these, and a refused write
 * leaves its kind and message behind for the caller to fetch. The PlayerPrefs functions share a
 * single static state: a write goes straight to the store until one fails, then values queue in
 * memory, where reads see them first. Update retries the queue at intervals and Flush at once,
 * each as a single transaction. Use must install a store before anything can be saved.
 */
#include "platform/KeyValueStore.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <set>
#include <utility>

#include "platform/Log.h"

namespace quarrow {

namespace {

// These numbers are written to the kind column, so changing them would make existing stores read
// back wrongly.
constexpr std::int64_t kKindString = 0;
constexpr std::int64_t kKindInteger = 1;
// Holds from opening until SetBusyTimeout replaces it.
constexpr int kBusyTimeoutMs = 1000;

// Resets a statement when a call is done with it, so that no read stays open between
// calls (an open read would pin an old snapshot and hide other processes' writes).
class StatementUse {
 public:
  // Only one use of a given statement may be alive at a time: a second would share its bindings
  // and its row position, and the one that ended first would reset both.
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    // A reset alone keeps the bound values. Write leaves one of text and num unbound, relying on
    // it being NULL; without this, a string saved after the integer 7 would carry the 7 along in
    // its num column.
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  void BindText(int index, const std::string& text) {
    // SQLITE_STATIC makes SQLite read the caller's bytes in place, so text must stay alive and
    // unchanged until the destructor clears the bindings. Passing a temporary here would leave a
    // dangling pointer.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void BindInt(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  int Step() { return sqlite3_step(stmt_); }
  [[nodiscard]] std::string ColumnText(int index) const {
    // The text is fetched before its size: fetching may convert the value to UTF-8, and the byte
    // count is that of the converted form. The explicit size also keeps any zero bytes inside the
    // text.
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

// The pointers start null because Open may fail after preparing only some of them; finalizing a
// null statement does nothing.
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
    // SQLite usually hands out a connection even when opening fails, and it must be closed;
    // closing null does nothing.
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
  // SQLite may fall back to a read-only connection when the file is write-protected, and creating
  // a table that already exists changes nothing, so the statements above can succeed without
  // proving that writes will.
  if (ready && sqlite3_db_readonly(db, "main") == 1) {
    reason = "the file is read-only";
  }
  if (!ready || !reason.empty()) {
    error = "cannot open store " + path + ": " + reason;
    sqlite3_close(db);
    return nullptr;
  }

  // From here on the store owns the connection. The early return below therefore closes nothing
  // itself: the destructor finalizes what was prepared and closes the connection.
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
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
  // ones.
  stmts_.reset();
  sqlite3_close(db_);
}

bool KeyValueStore::HasKey(const std::string& key) const { return Get(key).has_value(); }

// A missing key gives nullopt silently. A failed read gives nullopt too, but is logged, so HasKey
// and the fallbacks of GetString and GetInt treat an unreadable key as an absent one.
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
  // Reading converts one way only: an integer 7 reads here as "7", while a text "7" makes GetInt
  // return its fallback.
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

bool KeyValueStore::DeleteKey(const std::string& key) { return Remove(key); }

// Records why the last operation failed and returns false, so that callers can end with "||
// Fail()". It must run before another call on the connection replaces the error.
bool KeyValueStore::Fail() {
  // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
  // 0xff is 10, SQLITE_IOERR.
  const int code = sqlite3_extended_errcode(db_) & 0xff;
  switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      lastFailure_ = StoreFailure::Locked;
      break;
    case SQLITE_FULL:
      lastFailure_ = StoreFailure::Full;
      break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      lastFailure_ = StoreFailure::ReadOnly;
      break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      lastFailure_ = StoreFailure::WriteError;
      break;
    default:
      lastFailure_ = StoreFailure::Other;
      break;
  }
  lastError_ = Describe(db_);
  return false;
}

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
  return use.Step() == SQLITE_DONE || Fail();
}

bool KeyValueStore::Remove(const std::string& key) {
  StatementUse use(stmts_->remove);
  use.BindText(1, key);
  return use.Step() == SQLITE_DONE || Fail();
}

// Writes all entries or none, in list order, so a later entry for the same key wins. An entry
// without a value deletes its key.
bool KeyValueStore::Apply(const std::vector<StoreWrite>& writes) {
  // IMMEDIATE takes the write lock at the start, so another writer is met here, before any entry
  // has been written.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail();
  }
  bool ok = true;
  for (const StoreWrite& w : writes) {
    ok = w.value ? Write(w.key, *w.value) : Remove(w.key);
    if (!ok) {
      break;
    }
  }
  if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
    return true;
  }
  if (ok) {
    (void)Fail();  // the commit itself was refused
  }
  // Keeps the reason of the first failure; a failed statement may have ended the
  // transaction already.
  if (sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return false;
}

bool KeyValueStore::CheckWritable() {
  // Written and removed in one transaction: the pages still reach the log on commit.
  static const std::string kProbeKey = "\x1fwrite check";
  // The removal has to come second, so that the probe key is gone once the transaction commits.
  return Apply({{kProbeKey, StoreValue{std::int64_t{1}}}, {kProbeKey, std::nullopt}});
}

void KeyValueStore::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

std::string DescribeFailure(StoreFailure failure) {
  switch (failure) {
    case StoreFailure::None:
      return "";
    case StoreFailure::Locked:
      return "the store is locked by another program";
    case StoreFailure::Full:
      return "disk full";
    case StoreFailure::ReadOnly:
      return "the store is read-only";
    case StoreFailure::WriteError:
      return "write error";
    case StoreFailure::Other:
      break;
  }
  return "the store refused to write";
}

// Entries come sorted by key. If a read fails midway, the rows read so far are still returned and
// the failure is only logged.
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

// Integers and texts stay distinct in the result, as in {"a":7,"b":"7"}, and the keys keep the
// sorted order of All.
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

struct State {
  KeyValueStore* store = nullptr;
  std::vector<StoreWrite> kept;  // newest value per key, in the order first kept
  StoreFailure failure = StoreFailure::None;
  std::set<StoreFailure> reported;  // kinds logged since saving last worked
  float sinceRetry = 0;
};

State& Prefs() {
  static State state;
  return state;
}

StoreWrite* KeptWrite(const std::string& key) {
  for (StoreWrite& w : Prefs().kept) {
    if (w.key == key) {
      return &w;
    }
  }
  return nullptr;
}

// Logs each kind of failure once until a retry succeeds: Locked, Locked, Full gives two messages.
// The latest kind is remembered either way, for FailureReason.
void ReportFailure(const std::string& what) {
  State& p = Prefs();
  p.failure = p.store->LastFailure();
  if (p.reported.insert(p.failure).second) {
    Debug::LogError("PlayerPrefs: cannot save " + what + " to " + p.store->Path() + ": " + p.store->LastError() + " (" +
                    DescribeFailure(p.failure) + "); unsaved values are kept in memory and retried");
  }
}

// Saves, or deletes when value is empty. The first failure starts the queue; from then on nothing
// here touches the store until Retry has emptied the queue.
SaveResult Put(const std::string& key, std::optional<StoreValue> value) {
  State& p = Prefs();
  if (p.store == nullptr) {
    Debug::LogError("PlayerPrefs: no store installed; \"" + key + "\" is not saved");
    return SaveResult::Dropped;
  }
  // While values wait, later writes wait behind them: written out of order, an older
  // value could land after a newer one.
  if (!p.kept.empty()) {
    // Overwriting in place keeps one entry per key, so the queue grows with the number of distinct
    // keys and not with the number of writes.
    if (StoreWrite* w = KeptWrite(key)) {
      w->value = std::move(value);
    } else {
      p.kept.push_back({key, std::move(value)});
    }
    return SaveResult::Kept;
  }
  const bool ok =
      value ? (std::holds_alternative<std::int64_t>(*value) ? p.store->SetInt(key, std::get<std::int64_t>(*value))
                                                            : p.store->SetString(key, std::get<std::string>(*value)))
            : p.store->DeleteKey(key);
  if (ok) {
    return SaveResult::Saved;
  }
  p.kept.push_back({key, std::move(value)});
  p.sinceRetry = 0;
  ReportFailure("\"" + key + "\"");
  return SaveResult::Kept;
}

bool Retry() {
  State& p = Prefs();
  if (p.kept.empty() || p.store == nullptr) {
    return true;
  }
  // Apply is all or nothing, so after a failure the whole queue is still needed and stays as it
  // is.
  if (!p.store->Apply(p.kept)) {
    ReportFailure(std::to_string(p.kept.size()) + " kept values");
    return false;
  }
  Debug::LogWarning("PlayerPrefs: saving to " + p.store->Path() + " works again; wrote " +
                    std::to_string(p.kept.size()) + " kept values");
  p.kept.clear();
  p.reported.clear();
  p.failure = StoreFailure::None;
  return true;
}

}  // namespace

void Use(KeyValueStore* store) {
  // Starting from a fresh state discards values still queued for the former store; calling Flush
  // beforehand gives them a last chance. The new store is not owned and must outlive its use here.
  Prefs() = State{};
  Prefs().store = store;
  if (store != nullptr) {
    store->SetBusyTimeout(kWriteBusyTimeoutMs);
  }
}

KeyValueStore* Store() { return Prefs().store; }

bool HasKey(const std::string& key) {
  // A queued write hides what the store holds, so a key whose deletion is waiting already counts
  // as gone.
  if (const StoreWrite* w = KeptWrite(key)) {
    return w->value.has_value();
  }
  const KeyValueStore* store = Prefs().store;
  return store != nullptr && store->HasKey(key);
}

std::string GetString(const std::string& key, const std::string& fallback) {
  if (const StoreWrite* w = KeptWrite(key)) {
    if (!w->value) {
      return fallback;
    }
    if (const auto* number = std::get_if<std::int64_t>(&*w->value)) {
      return std::to_string(*number);
    }
    return std::get<std::string>(*w->value);
  }
  const KeyValueStore* store = Prefs().store;
  return store != nullptr ? store->GetString(key, fallback) : fallback;
}

int GetInt(const std::string& key, int fallback) {
  std::int64_t value = fallback;
  if (const StoreWrite* w = KeptWrite(key)) {
    const auto* number = w->value ? std::get_if<std::int64_t>(&*w->value) : nullptr;
    value = number != nullptr ? *number : fallback;
  } else if (const KeyValueStore* store = Prefs().store) {
    value = store->GetInt(key, fallback);
  }
  // The store holds 64 bits. A value that does not fit an int, such as 3000000000 where int has 32
  // bits, gives the fallback and not a truncated number.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return fallback;
  }
  return static_cast<int>(value);
}

SaveResult SetString(const std::string& key, const std::string& value) { return Put(key, StoreValue{value}); }

SaveResult SetInt(const std::string& key, int value) { return Put(key, StoreValue{std::int64_t{value}}); }

SaveResult DeleteKey(const std::string& key) { return Put(key, std::nullopt); }

void Update(float unscaledSeconds) {
  State& p = Prefs();
  if (p.kept.empty() || p.store == nullptr) {
    return;
  }
  p.sinceRetry += unscaledSeconds;
  if (p.sinceRetry < kRetrySeconds) {
    return;
  }
  // Reset before the attempt, so a failed retry also waits the full interval before the next.
  p.sinceRetry = 0;
  // A frame never waits for another program's lock.
  p.store->SetBusyTimeout(0);
  (void)Retry();
  p.store->SetBusyTimeout(kWriteBusyTimeoutMs);
}

// Returns true when nothing is left unsaved, which includes an empty queue. The wait bounds how
// long SQLite keeps trying for a lock held elsewhere; the usual timeout is restored afterwards for
// ordinary writes.
bool Flush(int waitMilliseconds) {
  State& p = Prefs();
  if (p.store == nullptr) {
    return p.kept.empty();
  }
  p.store->SetBusyTimeout(waitMilliseconds);
  const bool done = Retry();
  p.store->SetBusyTimeout(kWriteBusyTimeoutMs);
  return done;
}

std::vector<std::string> UnsavedKeys() {
  std::vector<std::string> keys;
  for (const StoreWrite& w : Prefs().kept) {
    keys.push_back(w.key);
  }
  return keys;
}

std::string FailureReason() { return Prefs().kept.empty() ? std::string() : DescribeFailure(Prefs().failure); }

}  // namespace PlayerPrefs

}  // namespace quarrow
