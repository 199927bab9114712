// The web loader's response cache: one SQLite table of answers keyed by method, address and
// form, each with the time it was stored. Used by WebLoader on the main thread only; the file
// is DataPaths::webCacheFile() in the game, a temporary file in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class WebCache {
 public:
  struct Entry {
    std::string body;      // the answer's bytes as received
    int64_t storedAt = 0;  // seconds since the Unix epoch, by the loader's clock
  };

  // Creates the parent folders and the database if needed. Never throws: a cache that cannot
  // be opened logs one line and then finds nothing and stores nothing. A file that is not a
  // cache database is thrown away and started afresh (it only ever held copies); a file another
  // program keeps locked is waited for, then left as it is while this cache stays closed.
  explicit WebCache(std::filesystem::path file);
  ~WebCache();
  WebCache(const WebCache&) = delete;
  WebCache& operator=(const WebCache&) = delete;

  // The stored answer for that request, or nothing.
  std::optional<Entry> find(std::string_view method, std::string_view url,
                            std::string_view form) const;
  // Replaces any earlier answer to the same request; false (with a log line) on failure.
  bool store(std::string_view method, std::string_view url, std::string_view form,
             std::string_view body, int64_t storedAt);
  // Forgets every stored answer; false (with a log line) on failure.
  bool clear();
  // Number of stored answers (for tests and the log).
  int64_t size() const;

  bool isOpen() const { return db_ != nullptr; }

  // Groups the stores and clears made until endBatch() into one transaction, so that a frame
  // delivering many answers writes (and syncs) the file once. Batches do not nest.
  void beginBatch();
  void endBatch();
  const std::filesystem::path& file() const { return file_; }

 private:
  enum class OpenResult { Open, Damaged, Unavailable };
  OpenResult open();
  void close();

  std::filesystem::path file_;
  bool inBatch_ = false;
  sqlite3* db_ = nullptr;
  // Prepared once: thousands of icons looked up and stored in a frame would otherwise compile
  // the same SQL each time. Finalised before the database closes.
  mutable sqlite3_stmt* findStatement_ = nullptr;
  sqlite3_stmt* storeStatement_ = nullptr;
};

}  // namespace engine
