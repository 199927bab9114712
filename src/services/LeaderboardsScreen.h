// What the local leaderboards screen shows: every board with each player's best score and rank,
// and the signed-in player. The desktop drawing reads it; close() is the screen's close button
// and completes the show request that opened it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/GameServicesStore.h"

namespace services {

class LeaderboardsScreen {
 public:
  struct Board {
    std::string leaderboardId;
    std::vector<GameServicesStore::BoardEntry> entries;  // best first
  };

  LeaderboardsScreen(std::string playerId, std::vector<Board> boards,
                     std::function<void()> onClose);

  const std::string& playerId() const { return playerId_; }
  const std::vector<Board>& boards() const { return boards_; }
  bool isOpen() const { return open_; }
  // Closes the screen; the show request completes with success. Later calls do nothing.
  void close();

 private:
  std::string playerId_;
  std::vector<Board> boards_;
  std::function<void()> onClose_;
  bool open_ = true;
};

}  // namespace services
