// SQLite behind the settings store. A damaged file is outside input: it is renamed aside (never
// emptied or deleted) so a player's progress can still be rescued by hand, and a fresh database
// takes its place.
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SqlStatement.h"

#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <system_error>

#include "engine/platform/DataPaths.h"
#include "engine/platform/LockRetry.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

// Long enough for another process's write to finish, short enough not to hang a frame forever.
constexpr int kBusyTimeoutMs = 3000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

// The integrity check lists every bad page over many lines; the log wants one short line.
std::string oneLine(std::string_view text) {
  constexpr size_t kMaxLength = 160;
  std::string out;
  for (char c : text) {
    if (out.size() >= kMaxLength) {
      out += "...";
      break;
    }
    if (c == '\n' || c == '\r') {
      out += "; ";
    } else {
      out += c;
    }
  }
  return out;
}

enum class Verdict { Usable, Damaged, Locked, Unavailable };

bool isDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool isLockCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A failed call's verdict: a locked file is in use, not damaged.
Verdict verdictOf(int rc) {
  return isDamageCode(rc) ? Verdict::Damaged
         : isLockCode(rc) ? Verdict::Locked
                          : Verdict::Unavailable;
}

// Decides whether an existing file can serve as the settings database. On Usable the table
// exists and `db` stays open; otherwise `db` is closed and `problem` says why.
Verdict examineExisting(const std::filesystem::path& file, sqlite3*& db, std::string& problem,
                        int busyTimeoutMs) {
  // close_v2 because a statement may still be live when a check fails; it closes once that
  // statement is finalized instead of leaking the connection.
  auto fail = [&](Verdict verdict, std::string why) {
    problem = std::move(why);
    sqlite3_close_v2(db);
    db = nullptr;
    return verdict;
  };
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return fail(verdictOf(rc), why);
  }
  sqlite3_busy_timeout(db, busyTimeoutMs);

  {
    SqlStatement check(db, "PRAGMA quick_check");
    if (!check.ok()) {
      const int code = check.prepareCode();
      return fail(verdictOf(code), sqlite3_errmsg(db));
    }
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
      return fail(verdictOf(rc), sqlite3_errmsg(db));
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    const std::string result = text ? text : "";
    if (result != "ok") return fail(Verdict::Damaged, "integrity check failed: " + oneLine(result));
  }

  int columns = 0;
  bool keyOk = false;
  bool valueOk = false;
  {
    SqlStatement info(db, "PRAGMA table_info(settings)");
    if (!info.ok()) return fail(verdictOf(info.prepareCode()), sqlite3_errmsg(db));
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
      ++columns;
      auto column = [&](int i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), i));
        return text ? std::string(text) : std::string();
      };
      const std::string name = column(1);
      const std::string type = column(2);
      const int primaryKey = sqlite3_column_int(info.get(), 5);
      if (name == "key" && sqlite3_stricmp(type.c_str(), "TEXT") == 0 && primaryKey == 1) {
        keyOk = true;
      }
      if (name == "value" && sqlite3_stricmp(type.c_str(), "INTEGER") == 0) valueOk = true;
    }
    if (rc != SQLITE_DONE) {
      return fail(verdictOf(rc), sqlite3_errmsg(db));
    }
  }
  if (columns > 0) {
    if (columns != 2 || !keyOk || !valueOk) {
      return fail(Verdict::Damaged, "the settings table has an unexpected layout");
    }
    return Verdict::Usable;
  }

  // No settings table: an empty database (e.g. a zero-byte file) is adopted, anything else
  // belongs to someone else and must not be mixed with our keys.
  {
    SqlStatement count(db, "SELECT count(*) FROM sqlite_master");
    if (!count.ok()) return fail(verdictOf(count.prepareCode()), sqlite3_errmsg(db));
    if (const int step = sqlite3_step(count.get()); step != SQLITE_ROW)
      return fail(verdictOf(step), sqlite3_errmsg(db));
    if (sqlite3_column_int(count.get(), 0) != 0) {
      return fail(Verdict::Damaged, "it holds other tables but no settings table");
    }
  }
  if (const int created = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
      created != SQLITE_OK) {
    return fail(verdictOf(created), sqlite3_errmsg(db));
  }
  return Verdict::Usable;
}

std::string timeStamp() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  char text[32] = "unknown-time";
  if (localtime_r(&t, &local)) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames the damaged file (and any journal beside it, which would otherwise be replayed into
// the fresh database) to a name that is not taken yet. Returns the new name, or empty on failure.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& problem) {
  const std::string base = file.string() + ".corrupt-" + timeStamp();
  std::filesystem::path target = base;
  std::error_code ec;
  for (int counter = 1; std::filesystem::exists(std::filesystem::symlink_status(target, ec));
       ++counter) {
    target = base + "-" + std::to_string(counter);
  }
  std::filesystem::rename(file, target, ec);
  if (ec) {
    problem = ec.message();
    return {};
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::filesystem::path side = file.string() + suffix;
    if (std::filesystem::exists(std::filesystem::symlink_status(side, ec))) {
      std::filesystem::rename(side, target.string() + suffix, ec);
    }
  }
  return target;
}

std::unique_ptr<SettingsStore>& globalStore() {
  static std::unique_ptr<SettingsStore> instance;
  return instance;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
  open(kLockFirstWaitMs);
}

SettingsStore::~SettingsStore() {
  close();
}

void SettingsStore::open(int busyTimeoutMs) {
  const bool wasLocked = retry_.locked();
  retry_.clear();
  std::error_code ec;
  const std::filesystem::path parent = file_.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      openProblem_ = "could not create folder " + parent.string() + ": " + ec.message();
      Log::print("Settings database ", file_, " unavailable: ", openProblem_);
      return;
    }
  }

  if (std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) {
    std::string problem;
    const Verdict verdict = examineExisting(file_, db_, problem, busyTimeoutMs);
    if (verdict == Verdict::Usable) {
      sqlite3_busy_timeout(db_, kBusyTimeoutMs);
      if (wasLocked) Log::print("Settings database ", file_, " is free again");
      return;
    }
    if (verdict == Verdict::Locked) {
      retry_.markLocked();
      openProblem_ = "it is locked by another program (" + problem + ")";
      if (!wasLocked)
        Log::print("Settings database ", file_, " is locked by another program; settings read ",
                   "their defaults and are not saved until it is free (trying again every ",
                   LockRetry::interval().count() / 1000.0, " s)");
      return;
    }
    if (verdict == Verdict::Unavailable) {
      openProblem_ = "could not open it: " + problem;
      Log::print("Settings database ", file_, " unavailable: ", openProblem_);
      return;
    }
    std::string moveProblem;
    const std::filesystem::path aside = moveAside(file_, moveProblem);
    if (aside.empty()) {
      openProblem_ =
          "it is damaged (" + problem + ") and could not be moved aside (" + moveProblem + ")";
      Log::print("Settings database ", file_, " is damaged (", problem,
                 ") and could not be moved aside (", moveProblem,
                 "); left it untouched, settings will not be saved");
      return;
    }
    Log::print("Settings database ", file_, " is damaged (", problem, "); moved it to ", aside,
               " and started a fresh one");
  }

  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK && isLockCode(rc)) {
    retry_.markLocked();
    openProblem_ = "it is locked by another program";
    close();
    return;
  }
  if (rc != SQLITE_OK) {
    openProblem_ =
        std::string("could not create it: ") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    Log::print("Settings database ", file_, " unavailable: ", openProblem_);
    close();
  }
}

void SettingsStore::retryIfLocked() const {
  // Reads are const for callers, but the connection is the store's own business.
  if (!db_ && retry_.due()) const_cast<SettingsStore*>(this)->open(kLockRetryWaitMs);
}

void SettingsStore::close() {
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SettingsStore::failWrite(std::string_view what, std::string_view reason) const {
  Log::print("Could not store preference value ", what, " in ", file_, ": ", reason);
  throw SettingsError();
}

void SettingsStore::runWrite(std::string_view what, const char* sql, const std::string_view* key,
                             const int* value) {
  retryIfLocked();
  if (!db_) failWrite(what, openProblem_);
  SqlStatement statement(db_, sql);
  if (!statement.ok()) failWrite(what, sqlite3_errmsg(db_));
  if (key) statement.text(1, *key);
  if (value) sqlite3_bind_int(statement.get(), 2, *value);
  // Autocommit: the change is on disk when step returns.
  if (sqlite3_step(statement.get()) != SQLITE_DONE) failWrite(what, sqlite3_errmsg(db_));
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
  retryIfLocked();
  if (!db_) return defaultValue;
  SqlStatement statement(db_, "SELECT value FROM settings WHERE key = ?1");
  if (!statement.ok()) {
    Log::print("Could not read preference \"", key, "\" from ", file_, ": ", sqlite3_errmsg(db_));
    return defaultValue;
  }
  statement.text(1, key);
  const int rc = sqlite3_step(statement.get());
  if (rc == SQLITE_DONE) return defaultValue;
  if (rc != SQLITE_ROW) {
    Log::print("Could not read preference \"", key, "\" from ", file_, ": ", sqlite3_errmsg(db_));
    return defaultValue;
  }
  // Someone may have edited the file by hand; a value that is no int reads as absent.
  if (sqlite3_column_type(statement.get(), 0) != SQLITE_INTEGER) return defaultValue;
  const sqlite3_int64 stored = sqlite3_column_int64(statement.get(), 0);
  if (stored < INT_MIN || stored > INT_MAX) return defaultValue;
  return static_cast<int>(stored);
}

bool SettingsStore::hasKey(std::string_view key) const {
  retryIfLocked();
  if (!db_) return false;
  SqlStatement statement(db_, "SELECT 1 FROM settings WHERE key = ?1");
  if (!statement.ok()) return false;
  statement.text(1, key);
  return sqlite3_step(statement.get()) == SQLITE_ROW;
}

std::vector<std::string> SettingsStore::keysStartingWith(std::string_view prefix) const {
  retryIfLocked();
  std::vector<std::string> keys;
  if (!db_) return keys;
  // A plain comparison of the first bytes: LIKE would read '%' and '_' in the prefix.
  SqlStatement statement(
      db_, "SELECT key FROM settings WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
  if (!statement.ok()) return keys;
  statement.text(1, prefix);
  while (statement.step() == SQLITE_ROW) keys.push_back(statement.columnText(0));
  return keys;
}

void SettingsStore::setInt(std::string_view key, int value) {
  std::string what(1, '"');
  what += key;
  what += '"';
  runWrite(what,
           "INSERT INTO settings (key, value) VALUES (?1, ?2) "
           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
           &key, &value);
}

void SettingsStore::deleteKey(std::string_view key) {
  std::string what(1, '"');
  what += key;
  what += "\" (delete)";
  runWrite(what, "DELETE FROM settings WHERE key = ?1", &key, nullptr);
}

void SettingsStore::deleteAll() {
  runWrite("(delete all)", "DELETE FROM settings", nullptr, nullptr);
}

SettingsStore& SettingsStore::global() {
  auto& store = globalStore();
  if (!store) store = std::make_unique<SettingsStore>(DataPaths::settingsFile());
  return *store;
}

void SettingsStore::resetGlobal() {
  globalStore().reset();
}

}  // namespace engine
