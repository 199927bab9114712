// Reads the local leaderboards screen model and writes its rows.
#include "services/LeaderboardsView.h"

#include "services/LeaderboardsScreen.h"
#include "services/LocalGameServices.h"
#include "services/ServicePlatform.h"

namespace services {

// Turns the open leaderboards screen of the local game service into text and passes the close
// action back to it. The screen is looked up anew on each call, so the view keeps no pointer to
// it.
ENGINE_DEFINE_COMPONENT(LeaderboardsView)

void LeaderboardsView::describe(engine::TypeBuilder<LeaderboardsView>& t) {
  describeList(t);
}

std::string LeaderboardsView::formatRows(const LeaderboardsScreen& screen) {
  std::string out;
  auto line = [&out](const std::string& s) {
    if (!out.empty()) out += '\n';
    out += s;
  };
  // A single board is listed without its id. With two or more, each id gets a line, even for a
  // board without entries, so the "No scores yet" text cannot appear then.
  const bool headings = screen.boards().size() > 1;
  for (const LeaderboardsScreen::Board& board : screen.boards()) {
    if (headings) line(board.leaderboardId);
    for (const GameServicesStore::BoardEntry& e : board.entries)
      line(std::to_string(e.rank) + ". " + e.displayName + "  " + std::to_string(e.value));
  }
  if (out.empty()) out = "No scores yet";
  return out;
}

LeaderboardsScreen* LeaderboardsView::screen() const {
  LocalGameServices* services = ServicePlatform::localGameServices();
  return services ? services->leaderboardsScreen() : nullptr;
}

const void* LeaderboardsView::openModel() const {
  return screen();
}

std::string LeaderboardsView::describeRows() const {
  LeaderboardsScreen* s = screen();
  return s ? formatRows(*s) : std::string();
}

void LeaderboardsView::closeModel() {
  if (LeaderboardsScreen* s = screen()) s->close();
}

}  // namespace services
