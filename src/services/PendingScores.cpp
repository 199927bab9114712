// One integer a score under "PendingScore <board> <n>" and the count under
// "PendingScoreCount <board>", so the settings store's integer table holds them as it is.
#include "services/PendingScores.h"

#include <algorithm>
#include <string_view>

#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"

namespace services {

namespace {

constexpr std::string_view kCountPrefix = "PendingScoreCount ";

std::string countKey(const std::string& board) {
  return std::string(kCountPrefix) + board;
}

std::string scoreKey(const std::string& board, int n) {
  return "PendingScore " + board + " " + std::to_string(n);
}

}  // namespace

bool PendingScores::keep(const std::string& leaderboardId, int score) {
  engine::SettingsStore& store = engine::SettingsStore::global();
  const int n = std::max(0, store.getInt(countKey(leaderboardId), 0));
  try {
    store.setInt(scoreKey(leaderboardId, n), score);
    store.setInt(countKey(leaderboardId), n + 1);
  } catch (const engine::SettingsError&) {
    engine::Log::print("The score ", score, " could not be kept for a later sign-in");
    return false;
  }
  return true;
}

std::vector<int> PendingScores::take(const std::string& leaderboardId) {
  engine::SettingsStore& store = engine::SettingsStore::global();
  std::vector<int> scores;
  const int n = count(leaderboardId);
  for (int i = 0; i < n; ++i) {
    const std::string key = scoreKey(leaderboardId, i);
    if (store.hasKey(key)) scores.push_back(store.getInt(key));
  }
  try {
    store.setInt(countKey(leaderboardId), 0);
    for (int i = 0; i < n; ++i) store.deleteKey(scoreKey(leaderboardId, i));
  } catch (const engine::SettingsError&) {
    // Still counted: they are submitted again at the next sign-in rather than lost.
    return {};
  }
  return scores;
}

int PendingScores::count(const std::string& leaderboardId) {
  // A hand-edited count is held to what a player could have played.
  return std::clamp(engine::SettingsStore::global().getInt(countKey(leaderboardId), 0), 0, 100000);
}

std::vector<std::string> PendingScores::boards() {
  // Read from the store, so that boards kept to in an earlier session are found too.
  std::vector<std::string> boards{kDefaultBoard};
  for (const std::string& key : engine::SettingsStore::global().keysStartingWith(kCountPrefix)) {
    std::string board = key.substr(kCountPrefix.size());
    if (std::find(boards.begin(), boards.end(), board) == boards.end())
      boards.push_back(std::move(board));
  }
  return boards;
}

}  // namespace services
