// The settings store: persistence across reopen and processes, write failures, damaged files
// moved aside with their bytes kept, and keys that look like SQL.
#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/DataPaths.h"
#include "engine/platform/LockRetry.h"
#include "engine/platform/Log.h"
#include "support/BrowserBuild.h"
#include "support/TempDir.h"

namespace engine {
namespace {

// Binary mode keeps the bytes exact for the before and after comparisons. A file that cannot be
// opened reads as an empty string.
std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held; with an empty string it leaves a file of zero length.
void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Lists the damaged databases that the store renamed within the folder. The rfind at position 0 is
// a prefix test, and names containing "-journal" are skipped so that a journal kept beside a
// database does not count as a second copy.
std::vector<std::filesystem::path> movedAside(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-journal") == name.npos) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Goes straight to SQLite, so a test can build a database the store itself would not create. It
// returns void because the ASSERT macros leave the function with a plain return.
void runSql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(SettingsStoreTest, ValuesSurviveReopenAndDeletesToo) {
  testing_support::TempDir dir;
  // Neither folder exists yet, so opening the store has to create the whole chain.
  const auto file = dir / "nested" / "deeper" / "settings.db";
  {
    SettingsStore store(file);
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.getInt("HighScore", -1), -1);
    EXPECT_FALSE(store.hasKey("HighScore"));
    store.setInt("HighScore", 676);
    // A second write to the same key replaces the value, so 677 is what the reopened store must
    // give.
    store.setInt("HighScore", 677);
    store.setInt("Coins", 41);
    store.setInt("Min", INT_MIN);
    store.setInt("Max", INT_MAX);
    store.setInt("Gone", 1);
    store.deleteKey("Gone");
    // Deleting a key that was not stored is not an error.
    store.deleteKey("NeverThere");
  }
  {
    SettingsStore store(file);
    EXPECT_EQ(store.getInt("HighScore"), 677);
    EXPECT_EQ(store.getInt("Coins"), 41);
    EXPECT_EQ(store.getInt("Min"), INT_MIN);
    EXPECT_EQ(store.getInt("Max"), INT_MAX);
    EXPECT_FALSE(store.hasKey("Gone"));
    EXPECT_EQ(store.getInt("Gone", 5), 5);
    // The deletion is checked by a third store on the same file, which shows that it reached the
    // disk and not just this object.
    store.deleteAll();
  }
  SettingsStore store(file);
  EXPECT_FALSE(store.hasKey("HighScore"));
  EXPECT_EQ(store.getInt("Coins", 3), 3);
}

TEST(SettingsStoreTest, AnotherProcessSeesWritesAtOnce) {
  SKIP_IN_BROWSER_BUILD("other processes");
  testing_support::TempDir dir;
  const auto file = dir / "settings.db";
  SettingsStore parent(file);
  parent.setInt("Replay", 1);

  // The child opens a store of its own, since an SQLite connection must not be used across a fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's own checks cannot reach the parent's test results, so it reports through its
    // exit code.
    int code = 0;
    {
      SettingsStore own(file);
      if (own.getInt("Replay") != 1) code = 2;
      // An exception must not escape here, or the child would unwind into the test framework and
      // carry on as a second test run.
      try {
        own.setInt("FromChild", 99);
      } catch (...) {
        code = 3;
      }
    }
    // _exit skips destructors and exit handlers, so the child neither closes the inherited parent
    // store nor repeats the framework's ending. That is also why the child's own store lives in an
    // inner block, which closes it first.
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code has a meaning only if the child ended normally and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: child did not see the parent's value, 3: write failed";
  // The parent's connection, open all along, sees the child's write.
  EXPECT_EQ(parent.getInt("FromChild"), 99);
}

// Keys must be matched whole and as plain data. Each one gets its index plus 100 as its value, so
// "it's" holds 100, and two keys confused with each other would show as a wrong number.
TEST(SettingsStoreTest, KeysAreStoredVerbatim) {
  const std::vector<std::string> keys = {
      "it's",       "\"quoted\"", "'; DROP TABLE settings; --",
      "a%b_c",      "aXbYc",      "",
      " padded ",   "back\\sl",   "Ключ 🎮",
      "semi;colon", "?1",         "settings",
  };
  testing_support::TempDir dir;
  const auto file = dir / "settings.db";
  {
    SettingsStore store(file);
    for (size_t i = 0; i < keys.size(); ++i) store.setInt(keys[i], static_cast<int>(i) + 100);
    // Taken as a LIKE pattern, "a%" would remove both "a%b_c" and "aXbYc"; as a plain key it
    // matches nothing, and both must still be there after reopening.
    store.deleteKey("a%");
  }
  SettingsStore store(file);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(store.hasKey(keys[i])) << keys[i];
    EXPECT_EQ(store.getInt(keys[i]), static_cast<int>(i) + 100) << keys[i];
  }
  EXPECT_FALSE(store.hasKey("a%b%"));
  EXPECT_FALSE(store.hasKey("padded"));
  store.deleteKey("it's");
  EXPECT_FALSE(store.hasKey("it's"));
  EXPECT_TRUE(store.hasKey("\"quoted\""));
}

struct UnwritableCase {
  const char* label;
  // Set for locations that are blocked by permissions alone, which do not stop root.
  bool needsNonRoot;
  // Prepares the folder and returns the settings path to use.
  std::filesystem::path (*prepare)(const std::filesystem::path& dir);
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
  *os << c.label;
}

class SettingsStoreUnwritableTest : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(SettingsStoreUnwritableTest, WritesThrowReadsGiveDefaults) {
  const UnwritableCase& c = GetParam();
  if (c.needsNonRoot && geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  testing_support::TempDir dir;
  const auto file = c.prepare(dir.path());
  CaptureLog log;
  // Opening in an unusable place must not throw: the store still answers reads with the caller's
  // default and reports the trouble when something is written.
  SettingsStore store(file);
  EXPECT_EQ(store.getInt("Coins", 7), 7);
  EXPECT_FALSE(store.hasKey("Coins"));
  // Drops whatever opening and reading logged, so the count below covers the failed setInt alone.
  log.clear();
  // Written as a try block instead of EXPECT_THROW because the message is checked too. The path is
  // left out of that message and goes to the log instead.
  try {
    store.setInt("Coins", 1);
    FAIL() << "setInt did not throw";
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(), "Could not store preference value");
  }
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains(file.string()));
  EXPECT_THROW(store.deleteKey("Coins"), SettingsError);
  EXPECT_THROW(store.deleteAll(), SettingsError);
  EXPECT_EQ(store.getInt("Coins", 7), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, SettingsStoreUnwritableTest,
    ::testing::Values(UnwritableCase{"ParentIsAFile", false,
                                     [](const std::filesystem::path& dir) {
                                       writeBytes(dir / "afile", "x");
                                       return dir / "afile" / "settings.db";
                                     }},
                      UnwritableCase{"GrandparentIsAFile", false,
                                     [](const std::filesystem::path& dir) {
                                       writeBytes(dir / "afile", "x");
                                       // Here the folder meant to hold the settings cannot be
                                       // created either, as its own parent is a regular file.
                                       return dir / "afile" / "getaway" / "settings.db";
                                     }},
                      UnwritableCase{"PathIsAFolder", false,
                                     [](const std::filesystem::path& dir) {
                                       std::filesystem::create_directories(dir / "settings.db");
                                       return dir / "settings.db";
                                     }},
                      UnwritableCase{"ReadOnlyFolder", true,
                                     [](const std::filesystem::path& dir) {
                                       std::filesystem::create_directories(dir / "ro");
                                       // Mode 0555 lets the folder be listed and entered but
                                       // allows no new file in it.
                                       std::filesystem::permissions(dir / "ro",
                                                                    std::filesystem::perms(0555));
                                       return dir / "ro" / "settings.db";
                                     }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SettingsStoreTest, ReadOnlyFileKeepsItsValuesReadable) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  testing_support::TempDir dir;
  const auto file = dir / "settings.db";
  { SettingsStore(file).setInt("Coins", 12); }
  // The temporary store above was closed at the end of its statement, so the value is on disk
  // before the file becomes read-only.
  std::filesystem::permissions(file, std::filesystem::perms(0444));
  SettingsStore store(file);
  EXPECT_EQ(store.getInt("Coins"), 12);
  // The write must throw and not be dropped silently, and the old value must remain readable after
  // it.
  EXPECT_THROW(store.setInt("Coins", 13), SettingsError);
  EXPECT_EQ(store.getInt("Coins"), 12);
}

// The function receives the settings path with no file there yet, and has to create the damaged
// one itself.
struct DamageCase {
  const char* label;
  void (*damage)(const std::filesystem::path& file);
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.label;
}

class SettingsStoreDamagedTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SettingsStoreDamagedTest, IsMovedAsideWithItsBytesAndReplaced) {
  testing_support::TempDir dir;
  const auto file = dir / "settings.db";
  GetParam().damage(file);
  // The bytes are read before any store opens the file, as they are what the copy moved aside must
  // match.
  const std::string original = readBytes(file);

  CaptureLog log;
  {
    SettingsStore store(file);
    EXPECT_TRUE(store.isOpen());
    EXPECT_FALSE(store.hasKey("HighScore"));
    store.setInt("HighScore", 5);
  }
  // Looked up after the block has closed the store, so the fresh database is complete by now.
  const auto aside = movedAside(dir.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readBytes(aside[0]), original);
  // One event gives one log line, free of line breaks and naming both the original path and the
  // copy, so that the player's data can be found from the log.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos);
  EXPECT_TRUE(log.contains(file.string()));
  EXPECT_TRUE(log.contains(aside[0].string()));

  // The fresh database is a proper one: reopening it moves nothing further aside.
  SettingsStore again(file);
  EXPECT_EQ(again.getInt("HighScore"), 5);
  EXPECT_EQ(movedAside(dir.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, SettingsStoreDamagedTest,
    ::testing::Values(
        DamageCase{"Garbage",
                   [](const std::filesystem::path& file) {
                     std::string bytes;
                     // A fixed formula gives the same bytes on every run, starting 7, 138, 13.
                     for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
                     writeBytes(file, bytes);
                   }},
        DamageCase{"ShortText",
                   [](const std::filesystem::path& file) { writeBytes(file, "high score 9000"); }},
        DamageCase{"HeaderThenGarbage",
                   [](const std::filesystem::path& file) {
                     // The explicit length of 16 keeps the closing zero byte, which belongs to the
                     // SQLite header. With the 4080 bytes added next, the file is 4096 bytes long
                     // and looks like a database from its first bytes only.
                     std::string bytes("SQLite format 3\0", 16);
                     bytes += std::string(4080, '\xAB');
                     writeBytes(file, bytes);
                   }},
        DamageCase{"ScribbledPages",
                   [](const std::filesystem::path& file) {
                     // The 2000 rows make the file large enough for the overwriting below, which
                     // the size check confirms.
                     runSql(file,
                            "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER "
                            "NOT NULL); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                            "FROM n WHERE i < 2000) INSERT INTO settings SELECT 'key' || i, i "
                            "FROM n");
                     std::string bytes = readBytes(file);
                     ASSERT_GT(bytes.size(), 3 * 4096u);
                     // Bytes 4096 to 12287 are overwritten while the first 4096 stay intact, so
                     // the header is still valid and the damage lies deeper in the file.
                     for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = '\x5A';
                     writeBytes(file, bytes);
                   }},
        DamageCase{"ForeignDatabase",
                   [](const std::filesystem::path& file) {
                     // A sound database that lacks the settings table is treated like a damaged
                     // one: moved aside and replaced.
                     runSql(file, "CREATE TABLE scores (name TEXT, points INTEGER)");
                   }},
        DamageCase{"WrongSettingsTable",
                   [](const std::filesystem::path& file) {
                     // The table name matches but its columns do not, so checking for the name
                     // alone would not be enough.
                     runSql(file, "CREATE TABLE settings (name TEXT, value REAL)");
                   }}),
    [](const auto& info) { return std::string(info.param.label); });

// Holds an exclusive lock on a database file, as another program writing it would.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~HeldLock() { release(); }
  // May be called more than once: the pointer is cleared after closing, so the destructor does
  // nothing if the test has already released the lock.
  void release() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(SettingsStoreTest, ALockedFileIsLeftAloneAndUsedOnceItIsFree) {
  // With no waiting time between attempts, the first read after the release can open the store at
  // once. The interval is shared by the whole process, so it is set to 5000 ms at the end.
  LockRetry::setInterval(std::chrono::milliseconds(0));
  testing_support::TempDir dir;
  const auto file = dir / "settings.db";
  SettingsStore(file).setInt("HighScore", 676);
  // Taken before the lock, to prove later that the failed open and the refused write changed
  // nothing in the file.
  const std::string before = readBytes(file);
  HeldLock lock(file);
  CaptureLog log;
  SettingsStore store(file);
  EXPECT_FALSE(store.isOpen());
  EXPECT_TRUE(log.contains("is locked by another program"));
  EXPECT_EQ(store.getInt("HighScore", -1), -1) << "while locked, reads give the default";
  EXPECT_THROW(store.setInt("HighScore", 1), SettingsError);
  EXPECT_TRUE(movedAside(dir.path()).empty()) << "a locked file is not a damaged one";
  EXPECT_EQ(readBytes(file), before);

  lock.release();
  // No new store is made: this read itself makes the existing one try the file again.
  EXPECT_EQ(store.getInt("HighScore", -1), 676) << "the store opens again once the lock goes";
  EXPECT_TRUE(store.isOpen());
  EXPECT_TRUE(log.contains("is free again"));
  store.setInt("Coins", 41);
  // A second store reads the value back, which shows that the write after the lock went to the
  // file.
  EXPECT_EQ(SettingsStore(file).getInt("Coins"), 41);
  LockRetry::setInterval(std::chrono::milliseconds(5000));
}

TEST(SettingsStoreTest, EmptyFileIsAdoptedNotMovedAside) {
  testing_support::TempDir dir;
  const auto file = dir / "settings.db";
  // SQLite accepts a file of zero length as an empty database, so there is nothing to rescue and
  // no copy is expected.
  writeBytes(file, "");
  SettingsStore store(file);
  store.setInt("Coins", 2);
  EXPECT_EQ(store.getInt("Coins"), 2);
  EXPECT_TRUE(movedAside(dir.path()).empty());
}

TEST(SettingsStoreTest, RepeatedDamageKeepsEveryCopy) {
  testing_support::TempDir dir;
  const auto file = dir / "settings.db";
  std::vector<std::string> copies;
  for (int i = 0; i < 3; ++i) {
    copies.push_back("not a database, copy " + std::to_string(i));
    // The previous round's store is already closed, so this overwrites the fresh database it made.
    // The three copies may be made within moments of each other, and their names must still differ
    // or one would replace another.
    writeBytes(file, copies.back());
    SettingsStore store(file);
    EXPECT_TRUE(store.isOpen());
  }
  std::vector<std::string> kept;
  for (const auto& path : movedAside(dir.path())) kept.push_back(readBytes(path));
  // Directory order is unspecified. The texts differ only in their final digit, so sorting brings
  // them back to the order in which they were written.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, copies);
}

TEST(SettingsStoreTest, DamagedFileThatCannotBeMovedIsLeftAlone) {
  if (geteuid() == 0) GTEST_SKIP() << "root can rename inside a read-only folder";
  testing_support::TempDir dir;
  const auto folder = dir / "ro";
  std::filesystem::create_directories(folder);
  const auto file = folder / "settings.db";
  writeBytes(file, "garbage garbage garbage");
  // Renaming needs write permission on the folder, not on the file. The file itself stays
  // writable, so the store could overwrite it, and the test checks that it does not.
  std::filesystem::permissions(folder, std::filesystem::perms(0555));
  CaptureLog log;
  SettingsStore store(file);
  EXPECT_FALSE(store.isOpen());
  EXPECT_EQ(store.getInt("Coins", 4), 4);
  EXPECT_THROW(store.setInt("Coins", 1), SettingsError);
  EXPECT_EQ(readBytes(file), "garbage garbage garbage");
  EXPECT_TRUE(log.contains(file.string()));
}

TEST(SettingsStoreTest, GlobalFollowsDataDirAndReopens) {
  testing_support::TempDir first;
  testing_support::TempDir second;
  DataPaths::setDataDir(first.path());
  // The shared store takes its path when it is opened, so a new data folder has no effect until
  // the old store has been dropped.
  SettingsStore::resetGlobal();
  SettingsStore::global().setInt("Replay", 1);
  EXPECT_TRUE(std::filesystem::exists(first / "settings.db"));

  DataPaths::setDataDir(second.path());
  EXPECT_EQ(SettingsStore::global().getInt("Replay"), 1) << "stays open until reset";
  SettingsStore::resetGlobal();
  EXPECT_FALSE(SettingsStore::global().hasKey("Replay"));
  EXPECT_EQ(SettingsStore::global().file(), second / "settings.db");

  // The shared store is dropped while the temporary folder still exists, and the paths are reset
  // after it, so that later tests inherit neither.
  SettingsStore::resetGlobal();
  DataPaths::reset();
}

}  // namespace
}  // namespace engine
