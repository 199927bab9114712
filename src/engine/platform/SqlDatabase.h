// A small SQLite database for code outside the engine (the local game services' store): open
// with a schema, prepared queries with bound values, rows read by column. The database library
// stays inside SqlDatabase.cpp; values only ever reach SQL through the bind calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace engine {

class SqlStatement;

class SqlDatabase {
 public:
  enum class Opened { Yes, Locked, Failed };
  enum class Step { Row, Done, Failed };

  SqlDatabase() = default;
  ~SqlDatabase();
  SqlDatabase(const SqlDatabase&) = delete;
  SqlDatabase& operator=(const SqlDatabase&) = delete;

  // Opens (creating) the file and runs `schema`, waiting up to `busyTimeoutMs` for another
  // program's lock. Locked: another program holds the file, nothing is wrong with it. On any
  // failure the database stays closed and `problem` says why.
  Opened open(const std::filesystem::path& file, const char* schema, int busyTimeoutMs,
              std::string& problem);
  // How long later statements wait for another program's lock, milliseconds.
  void setBusyTimeout(int busyTimeoutMs);
  bool isOpen() const { return db_ != nullptr; }
  void close();

  // One prepared statement; on a closed database every step fails.
  class Query {
   public:
    Query(SqlDatabase& db, const char* sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Binds parameter `index` (1 is the first ?1).
    Query& text(int index, std::string_view value);
    Query& integer(int index, int64_t value);
    Step step();
    // Columns of the row the last step reached; 0 is the first.
    int64_t column(int i) const;
    std::string columnText(int i) const;
    // The database's message for the last failure.
    std::string error() const;

   private:
    std::unique_ptr<SqlStatement> statement_;
  };

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace engine
