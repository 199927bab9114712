// The game service's achievements client: its screen and unlocking. Used by
// GameServiceManager.
#pragma once

#include <string>

#include "services/ServiceResult.h"

namespace services {

class AchievementsClient {
 public:
  virtual ~AchievementsClient() = default;
  // Nothing is reported back.
  virtual void showScreen() = 0;
  // One completion call with success or failure.
  virtual void unlock(const std::string& achievementId, Completion done) = 0;
};

}  // namespace services
