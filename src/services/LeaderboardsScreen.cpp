// The leaderboards screen's data and its close action.
#include "services/LeaderboardsScreen.h"

namespace services {

LeaderboardsScreen::LeaderboardsScreen(std::string playerId, std::vector<Board> boards,
                                       std::function<void()> onClose)
    : playerId_(std::move(playerId)), boards_(std::move(boards)), onClose_(std::move(onClose)) {}

void LeaderboardsScreen::close() {
  if (!open_) return;
  open_ = false;
  // Moved out first: the handler may drop this screen.
  auto handler = std::move(onClose_);
  if (handler) handler();
}

}  // namespace services
