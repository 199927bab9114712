// The local game service's tables and queries, on the engine's SQL database. Statements are
// prepared per call: these are button presses, not per-frame work.
#include "services/GameServicesStore.h"

#include <system_error>

#include "engine/platform/LockRetry.h"
#include "engine/platform/Log.h"

namespace services {

namespace {

using Query = engine::SqlDatabase::Query;
using Step = engine::SqlDatabase::Step;

// Keeps the local profile, the submitted scores and the unlocked achievements in one SQL database.
// Each operation first calls ready(), which may try again to open a file that was locked, and then
// prepares and runs its own statements. Operations that return a bool or an optional leave the
// reason for a failure in lastError_ through fail(); the count and the list queries answer a
// failure with 0 or an empty list. Ranks are not stored but worked out from the scores at each
// read.
constexpr int kBusyTimeoutMs = 3000;

// Runs at every open, so each statement must tolerate tables that already exist. The CHECK on id
// limits profile to a single row. The growing id in scores records submission order, which
// bestScore uses to choose among equal values, and the primary key of achievements allows one row
// per player and achievement.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS profile ("
    "  id INTEGER PRIMARY KEY CHECK (id = 1),"
    "  player_id TEXT NOT NULL,"
    "  display_name TEXT NOT NULL,"
    "  signed_in INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  leaderboard TEXT NOT NULL,"
    "  player_id TEXT NOT NULL,"
    "  value INTEGER NOT NULL,"
    "  context INTEGER NOT NULL,"
    "  submitted_at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_board ON scores (leaderboard, player_id, value);"
    "CREATE TABLE IF NOT EXISTS achievements ("
    "  achievement TEXT NOT NULL,"
    "  player_id TEXT NOT NULL,"
    "  unlocked_at INTEGER NOT NULL,"
    "  PRIMARY KEY (achievement, player_id));";

}  // namespace

// A folder that cannot be created is not reported here, because the error code overload does not
// throw for it; the open that follows then fails and logs its own reason.
GameServicesStore::GameServicesStore(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  open(engine::kLockFirstWaitMs);
}

// The old lock state is read before clear() wipes it, so that only changes are logged: a file
// locked through ten attempts gives one "locked" line, and one "free again" line when it opens.
// Only the Locked outcome marks retry_ again; for other failures it stays cleared.
void GameServicesStore::open(int busyTimeoutMs) {
  const bool wasLocked = retry_.locked();
  retry_.clear();
  const engine::SqlDatabase::Opened opened = db_.open(file_, kSchema, busyTimeoutMs, openProblem_);
  if (opened == engine::SqlDatabase::Opened::Yes) {
    // The wait passed to open applies to the attempt itself; once open, statements may wait up to
    // 3000 ms for another program's lock.
    db_.setBusyTimeout(kBusyTimeoutMs);
    if (wasLocked) engine::Log::print("Game service storage ", file_, " is free again");
    return;
  }
  if (opened == engine::SqlDatabase::Opened::Locked) {
    // In use by another program: nothing is wrong with the file, so try again later.
    retry_.markLocked();
    openProblem_ = "it is locked by another program (" + openProblem_ + ")";
    if (!wasLocked)
      engine::Log::print("Game service storage ", file_, " is locked by another program; ",
                         "trying again every ", engine::LockRetry::interval().count() / 1000.0,
                         " s");
    return;
  }
  engine::Log::print("Game service storage ", file_, " cannot be used: ", openProblem_);
}

// Retries happen only inside a caller's operation, not in the background. While the database is
// open, retry_ is not consulted at all.
bool GameServicesStore::ready() {
  if (!db_.isOpen() && retry_.due()) open(engine::kLockRetryWaitMs);
  return db_.isOpen();
}

GameServicesStore::~GameServicesStore() = default;

// Returns false so that bool operations can record and return in one statement. A later success
// does not clear the text, so read it only straight after a failure.
bool GameServicesStore::fail(const std::string& what) {
  lastError_ = what;
  return false;
}

std::optional<GameServicesStore::Profile> GameServicesStore::profile() {
  if (!ready()) {
    fail("Game service storage unavailable: " + openProblem_);
    return std::nullopt;
  }
  Query s(db_, "SELECT player_id, display_name, signed_in FROM profile WHERE id = 1");
  const Step rc = s.step();
  if (rc == Step::Row) return Profile{s.columnText(0), s.columnText(1), s.column(2) != 0};
  // Done without a row means nobody has signed in yet. That is no error, so lastError_ keeps its
  // earlier text.
  if (rc != Step::Done) fail("Game service storage: " + s.error());
  return std::nullopt;
}

bool GameServicesStore::signIn(const std::string& playerId, const std::string& displayName) {
  if (!ready()) return fail("Game service storage unavailable: " + openProblem_);
  // On a later sign-in the row with id 1 already exists, so only signed_in changes; the stored
  // player id and name stay, even if other ones are passed.
  Query s(db_,
          "INSERT INTO profile (id, player_id, display_name, signed_in) VALUES (1, ?1, ?2, 1) "
          "ON CONFLICT (id) DO UPDATE SET signed_in = 1");
  s.text(1, playerId).text(2, displayName);
  if (s.step() != Step::Done) return fail("Game service storage: " + s.error());
  return true;
}

bool GameServicesStore::signOut() {
  if (!ready()) return fail("Game service storage unavailable: " + openProblem_);
  // With no profile row the update touches nothing and still succeeds.
  Query s(db_, "UPDATE profile SET signed_in = 0 WHERE id = 1");
  if (s.step() != Step::Done) return fail("Game service storage: " + s.error());
  return true;
}

bool GameServicesStore::addScore(const std::string& leaderboardId, const std::string& playerId,
                                 int64_t value, int32_t context, int64_t submittedAt) {
  if (!ready()) return fail("Game service storage unavailable: " + openProblem_);
  Query s(db_,
          "INSERT INTO scores (leaderboard, player_id, value, context, submitted_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5)");
  s.text(1, leaderboardId).text(2, playerId).integer(3, value).integer(4, context);
  s.integer(5, submittedAt);
  if (s.step() != Step::Done) return fail("Game service storage: " + s.error());
  return true;
}

std::optional<LeaderboardScore> GameServicesStore::bestScore(const std::string& leaderboardId,
                                                             const std::string& playerId,
                                                             int64_t since) {
  if (!ready()) {
    fail("Game service storage unavailable: " + openProblem_);
    return std::nullopt;
  }
  // Of equal values the lowest id wins, so the context comes from the earliest submission.
  Query best(db_,
             "SELECT value, context FROM scores "
             "WHERE leaderboard = ?1 AND player_id = ?2 AND submitted_at >= ?3 "
             "ORDER BY value DESC, id ASC LIMIT 1");
  best.text(1, leaderboardId).text(2, playerId).integer(3, since);
  const Step rc = best.step();
  if (rc == Step::Done) {
    fail("No score on leaderboard " + leaderboardId);
    return std::nullopt;
  }
  if (rc != Step::Row) {
    fail("Game service storage: " + best.error());
    return std::nullopt;
  }
  LeaderboardScore score;
  score.value = best.column(0);
  score.context = static_cast<int32_t>(best.column(1));
  // Counts the players whose best in the same time window is strictly higher. With bests of 900,
  // 700 and 700, one is ahead of either 700, so both get rank 2. COUNT yields a row even when
  // nobody is ahead, so anything but Row is a failure.
  Query ahead(db_,
              "SELECT COUNT(*) FROM (SELECT MAX(value) AS top FROM scores "
              "WHERE leaderboard = ?1 AND submitted_at >= ?2 GROUP BY player_id) "
              "WHERE top > ?3");
  ahead.text(1, leaderboardId).integer(2, since).integer(3, score.value);
  if (ahead.step() != Step::Row) {
    fail("Game service storage: " + ahead.error());
    return std::nullopt;
  }
  score.rank = ahead.column(0) + 1;
  return score;
}

int64_t GameServicesStore::scoreCount(const std::string& leaderboardId) {
  if (!ready()) return 0;
  Query s(db_, "SELECT COUNT(*) FROM scores WHERE leaderboard = ?1");
  s.text(1, leaderboardId);
  return s.step() == Step::Row ? s.column(0) : 0;
}

std::vector<std::string> GameServicesStore::leaderboards() {
  std::vector<std::string> out;
  if (!ready()) return out;
  Query s(db_, "SELECT DISTINCT leaderboard FROM scores ORDER BY leaderboard");
  while (s.step() == Step::Row) out.push_back(s.columnText(0));
  return out;
}

std::vector<GameServicesStore::BoardEntry> GameServicesStore::ranking(
    const std::string& leaderboardId, int limit) {
  std::vector<BoardEntry> out;
  if (!ready()) return out;
  // The left join keeps players who have no profile row; their id then stands in for the name.
  // Ordering ties by player id keeps the order stable between reads.
  Query s(db_,
          "SELECT b.player_id, COALESCE(p.display_name, b.player_id), b.top FROM "
          "(SELECT player_id, MAX(value) AS top FROM scores WHERE leaderboard = ?1 "
          " GROUP BY player_id) AS b LEFT JOIN profile AS p ON p.player_id = b.player_id "
          "ORDER BY b.top DESC, b.player_id LIMIT ?2");
  s.text(1, leaderboardId).integer(2, limit);
  int64_t rank = 0;
  int64_t previous = 0;
  int64_t row = 0;
  while (s.step() == Step::Row) {
    ++row;
    // Bests of 900, 700, 700 and 500 get ranks 1, 2, 2 and 4. The row == 1 test is needed because
    // previous starts at 0: a first best of 0 would otherwise keep rank 0.
    int64_t value = s.column(2);
    // Equal bests share a rank, as bestScore counts them.
    if (row == 1 || value != previous) rank = row;
    previous = value;
    out.push_back(BoardEntry{s.columnText(0), s.columnText(1), value, rank});
  }
  return out;
}

bool GameServicesStore::unlockAchievement(const std::string& achievementId,
                                          const std::string& playerId, int64_t unlockedAt) {
  if (!ready()) return fail("Game service storage unavailable: " + openProblem_);
  // A repeated unlock hits the primary key, changes nothing and still returns true.
  Query s(db_,
          "INSERT INTO achievements (achievement, player_id, unlocked_at) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (achievement, player_id) DO NOTHING");
  s.text(1, achievementId).text(2, playerId).integer(3, unlockedAt);
  if (s.step() != Step::Done) return fail("Game service storage: " + s.error());
  return true;
}

std::vector<GameServicesStore::Achievement> GameServicesStore::achievements(
    const std::string& playerId) {
  std::vector<Achievement> out;
  if (!ready()) return out;
  Query s(db_,
          "SELECT achievement, unlocked_at FROM achievements WHERE player_id = ?1 "
          "ORDER BY unlocked_at, achievement");
  s.text(1, playerId);
  while (s.step() == Step::Row) out.push_back(Achievement{s.columnText(0), s.column(1)});
  return out;
}

}  // namespace services
