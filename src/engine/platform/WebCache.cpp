// SQLite behind the web cache. Addresses and forms come from downloaded catalogues, so they only
// ever reach SQL as bound parameters. The cache holds copies only: a damaged file is replaced.
#include "engine/platform/WebCache.h"
#include "engine/platform/SqlStatement.h"

#include <sqlite3.h>

#include <system_error>

#include "engine/platform/Log.h"

namespace engine {

namespace {

constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS responses (method TEXT NOT NULL, url TEXT NOT NULL, "
    "form TEXT NOT NULL, body BLOB NOT NULL, stored_at INTEGER NOT NULL, "
    "PRIMARY KEY (method, url, form))";

bool isDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Another process holds the file: it is in use, not damaged, and must be left alone.
bool isLockCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The statement kept in `slot`, prepared on its first use; null when it cannot be prepared.
sqlite3_stmt* prepared(sqlite3* db, sqlite3_stmt*& slot, const char* sql) {
  if (!slot &&
      sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
    sqlite3_finalize(slot);
    slot = nullptr;
  }
  return slot;
}

// Readies a kept statement for its next use when it goes out of scope.
struct ResetAfterUse {
  sqlite3_stmt* statement;
  ~ResetAfterUse() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
  sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

WebCache::WebCache(std::filesystem::path file) : file_(std::move(file)) {
  if (open() != OpenResult::Damaged) return;
  // A damaged cache is only lost copies; start again rather than run without one.
  std::error_code ec;
  if (std::filesystem::exists(file_, ec)) {
    Log::print("Web cache ", file_, " is not usable; starting a new one");
    std::filesystem::remove(file_, ec);
    open();
  }
}

WebCache::~WebCache() {
  close();
}

WebCache::OpenResult WebCache::open() {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    // No waiting for the disk at each frame's commit: the file only holds copies, and one
    // damaged by a power cut is replaced like any other damaged cache.
    if (rc == SQLITE_OK) sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    const bool damaged = isDamageCode(rc);
    if (isLockCode(rc))
      Log::print("Web cache ", file_,
                 " is locked by another program; running without a cache this session and "
                 "leaving the file as it is");
    else if (!damaged)
      Log::print("Web cache ", file_,
                 " could not be opened: ", db ? sqlite3_errmsg(db) : "no memory",
                 "; running without a cache");
    sqlite3_close_v2(db);
    return damaged ? OpenResult::Damaged : OpenResult::Unavailable;
  }
  db_ = db;
  return OpenResult::Open;
}

void WebCache::beginBatch() {
  if (!db_ || inBatch_) return;
  inBatch_ = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void WebCache::endBatch() {
  if (!inBatch_) return;
  inBatch_ = false;
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return;
  Log::print("Web cache ", file_, ": could not store this frame's answers: ", sqlite3_errmsg(db_));
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WebCache::close() {
  endBatch();
  sqlite3_finalize(findStatement_);
  sqlite3_finalize(storeStatement_);
  findStatement_ = storeStatement_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::optional<WebCache::Entry> WebCache::find(std::string_view method, std::string_view url,
                                              std::string_view form) const {
  if (!db_) return std::nullopt;
  sqlite3_stmt* st = prepared(
      db_, findStatement_,
      "SELECT body, stored_at FROM responses WHERE method = ?1 AND url = ?2 AND form = ?3");
  if (!st) return std::nullopt;
  const ResetAfterUse reset{st};
  bindText(st, 1, method);
  bindText(st, 2, url);
  bindText(st, 3, form);
  if (sqlite3_step(st) != SQLITE_ROW) return std::nullopt;
  Entry e;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, 0));
  const int n = sqlite3_column_bytes(st, 0);
  if (bytes && n > 0) e.body.assign(bytes, static_cast<size_t>(n));
  e.storedAt = sqlite3_column_int64(st, 1);
  return e;
}

bool WebCache::store(std::string_view method, std::string_view url, std::string_view form,
                     std::string_view body, int64_t storedAt) {
  if (!db_) return false;
  if (sqlite3_stmt* st = prepared(db_, storeStatement_,
                                  "INSERT OR REPLACE INTO responses (method, url, form, body, "
                                  "stored_at) VALUES (?1, ?2, ?3, ?4, ?5)")) {
    const ResetAfterUse reset{st};
    bindText(st, 1, method);
    bindText(st, 2, url);
    bindText(st, 3, form);
    sqlite3_bind_blob64(st, 4, body.data(), body.size(), SQLITE_STATIC);
    sqlite3_bind_int64(st, 5, storedAt);
    if (sqlite3_step(st) == SQLITE_DONE) return true;
  }
  Log::print("Web cache ", file_, ": could not store an answer: ", sqlite3_errmsg(db_));
  return false;
}

bool WebCache::clear() {
  if (!db_) return false;
  if (sqlite3_exec(db_, "DELETE FROM responses", nullptr, nullptr, nullptr) == SQLITE_OK)
    return true;
  Log::print("Web cache ", file_, ": could not be cleared: ", sqlite3_errmsg(db_));
  return false;
}

int64_t WebCache::size() const {
  if (!db_) return 0;
  SqlStatement st(db_, "SELECT COUNT(*) FROM responses");
  if (!st.ok() || sqlite3_step(st.get()) != SQLITE_ROW) return 0;
  return sqlite3_column_int64(st.get(), 0);
}

}  // namespace engine
