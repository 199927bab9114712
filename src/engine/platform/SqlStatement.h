// One prepared SQLite statement, finalised when it goes: the settings store, the web cache and
// the local game services share it. Values only ever reach SQL through its bind calls. Include
// it from .cpp files only; the database library stays out of every other header.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql) : db_(db) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~SqlStatement() { sqlite3_finalize(stmt_); }
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  bool ok() const { return rc_ == SQLITE_OK && stmt_; }
  int prepareCode() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

  SqlStatement& text(int index, std::string_view value) {
    if (ok())
      sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
  }
  SqlStatement& integer(int index, int64_t value) {
    if (ok()) sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return ok() ? sqlite3_step(stmt_) : rc_; }
  int64_t column(int i) const { return sqlite3_column_int64(stmt_, i); }
  std::string columnText(int i) const {
    const unsigned char* t = sqlite3_column_text(stmt_, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  }
  std::string error() const { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

}  // namespace engine
