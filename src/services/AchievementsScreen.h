// What the local achievements screen shows: the achievements the signed-in player has unlocked,
// with their times. The desktop drawing reads it; close() is the screen's close button.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/GameServicesStore.h"

namespace services {

class AchievementsScreen {
 public:
  AchievementsScreen(std::string playerId, std::vector<GameServicesStore::Achievement> unlocked,
                     std::function<void()> onClose);

  const std::string& playerId() const { return playerId_; }
  const std::vector<GameServicesStore::Achievement>& unlocked() const { return unlocked_; }
  bool isOpen() const { return open_; }
  // Closes the screen; later calls do nothing.
  void close();

 private:
  std::string playerId_;
  std::vector<GameServicesStore::Achievement> unlocked_;
  std::function<void()> onClose_;
  bool open_ = true;
};

}  // namespace services
