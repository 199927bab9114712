// The desktop drawing of the local achievements screen: while
// LocalGameServices::achievementsScreen() is open, a panel listing the game's achievements
// ("achievementIds", set with the content), each "unlocked" or "locked", then any other
// unlocked one, and a Close button that closes the screen. Scene content, from the template
// ServiceViews/AchievementsView.
#pragma once

#include <string>
#include <vector>

#include "services/ServiceListView.h"

namespace services {

class AchievementsScreen;

class AchievementsView : public ServiceListView {
  ENGINE_COMPONENT(AchievementsView)

 public:
  // The game's achievements in the order listed; may be empty.
  std::vector<std::string> achievementIds;

  static void describe(engine::TypeBuilder<AchievementsView>& t);

  static std::string formatRows(const std::vector<std::string>& known,
                                const AchievementsScreen& screen);

 protected:
  const void* openModel() const override;
  std::string describeRows() const override;
  void closeModel() override;

 private:
  AchievementsScreen* screen() const;
};

}  // namespace services
