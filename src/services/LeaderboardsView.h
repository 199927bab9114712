// The desktop drawing of the local leaderboards screen: while
// LocalGameServices::leaderboardsScreen() is open, a panel with each board's rows
// "rank. name  score", best first, and a Close button that closes the screen (which completes
// the ShowLeaderboard call that opened it). Scene content, from the template
// ServiceViews/LeaderboardsView.
#pragma once

#include "services/ServiceListView.h"

namespace services {

class LeaderboardsScreen;

class LeaderboardsView : public ServiceListView {
  ENGINE_COMPONENT(LeaderboardsView)

 public:
  static void describe(engine::TypeBuilder<LeaderboardsView>& t);

  // The rows text of a screen: a heading line per board when there are several boards.
  static std::string formatRows(const LeaderboardsScreen& screen);

 protected:
  const void* openModel() const override;
  std::string describeRows() const override;
  void closeModel() override;

 private:
  LeaderboardsScreen* screen() const;
};

}  // namespace services
