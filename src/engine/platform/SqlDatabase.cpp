// SqlDatabase over SQLite, through the engine's SqlStatement.
#include "engine/platform/SqlDatabase.h"

#include "engine/platform/SqlStatement.h"

namespace engine {

// Opens a SQLite file, runs a schema script on it and reduces SQLite's result codes to a few
// outcomes. Opening first closes the previous connection, then either keeps the new one or closes
// it and hands back a reason. A Query made while no database is open holds no statement: its binds
// do nothing and its step fails, so callers can chain calls and check only the step.
SqlDatabase::~SqlDatabase() {
  close();
}

SqlDatabase::Opened SqlDatabase::open(const std::filesystem::path& file, const char* schema,
                                      int busyTimeoutMs, std::string& problem) {
  close();
  problem.clear();
  int rc = sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still leaves a handle that carries the message and must be closed; it
    // is null only when SQLite could not allocate one.
    problem = db_ ? sqlite3_errmsg(db_) : "out of memory";
  } else {
    // Set before the schema runs, because that is where another program's lock is usually met.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    char* message = nullptr;
    rc = sqlite3_exec(db_, schema, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      problem = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
    }
  }
  // Both failure branches fill the text, so empty means success.
  if (problem.empty()) return Opened::Yes;
  close();
  // Extended codes keep the primary code in the low byte: 261 (busy during recovery) & 0xff gives
  // 5, SQLITE_BUSY.
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Opened::Locked : Opened::Failed;
}

void SqlDatabase::setBusyTimeout(int busyTimeoutMs) {
  if (db_) sqlite3_busy_timeout(db_, busyTimeoutMs);
}

void SqlDatabase::close() {
  // With close_v2 a statement still alive keeps the connection until it is finalized; a null
  // handle is a no-op.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

SqlDatabase::Query::Query(SqlDatabase& db, const char* sql) {
  if (db.db_) statement_ = std::make_unique<SqlStatement>(db.db_, sql);
}

SqlDatabase::Query::~Query() = default;

SqlDatabase::Query& SqlDatabase::Query::text(int index, std::string_view value) {
  if (statement_) statement_->text(index, value);
  return *this;
}

SqlDatabase::Query& SqlDatabase::Query::integer(int index, int64_t value) {
  if (statement_) statement_->integer(index, value);
  return *this;
}

SqlDatabase::Step SqlDatabase::Query::step() {
  if (!statement_) return Step::Failed;
  const int rc = statement_->step();
  // A lock that outlasts the busy timeout also ends as Failed here.
  return rc == SQLITE_ROW ? Step::Row : rc == SQLITE_DONE ? Step::Done : Step::Failed;
}

int64_t SqlDatabase::Query::column(int i) const {
  return statement_ ? statement_->column(i) : 0;
}

std::string SqlDatabase::Query::columnText(int i) const {
  return statement_ ? statement_->columnText(i) : std::string();
}

std::string SqlDatabase::Query::error() const {
  return statement_ ? statement_->error() : "the database is not open";
}

}  // namespace engine
