// The achievements screen's data and its close action.
#include "services/AchievementsScreen.h"

namespace services {

// Keeps a player's unlocked list for display and runs the close handler at most once.
AchievementsScreen::AchievementsScreen(std::string playerId,
                                       std::vector<GameServicesStore::Achievement> unlocked,
                                       std::function<void()> onClose)
    : playerId_(std::move(playerId)),
      unlocked_(std::move(unlocked)),
      onClose_(std::move(onClose)) {}

void AchievementsScreen::close() {
  if (!open_) return;
  open_ = false;
  // Moved to a local first, so a handler that destroys this screen does not destroy itself while
  // running.
  auto handler = std::move(onClose_);
  if (handler) handler();
}

}  // namespace services
