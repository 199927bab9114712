// Reads the local achievements screen model and writes its rows.
#include "services/AchievementsView.h"

#include <algorithm>

#include "services/AchievementsScreen.h"
#include "services/LocalGameServices.h"
#include "services/ServicePlatform.h"

namespace services {

// Turns the achievements screen's data into text rows for the list view it derives from. The
// overrides look the screen up through ServicePlatform on each call and keep no pointer, so an
// absent screen gives a null model, empty text and a close that does nothing. The row text itself
// depends only on what formatRows is passed.
ENGINE_DEFINE_COMPONENT(AchievementsView)

void AchievementsView::describe(engine::TypeBuilder<AchievementsView>& t) {
  describeList(t);
  t.field<&AchievementsView::achievementIds>("achievementIds");
}

// With known {a, b} and unlocked {b, c} the rows are a locked, b unlocked, c unlocked: known order
// first, then the unlocked ids the content does not list.
std::string AchievementsView::formatRows(const std::vector<std::string>& known,
                                         const AchievementsScreen& screen) {
  const auto& unlocked = screen.unlocked();
  auto isUnlocked = [&unlocked](const std::string& id) {
    return std::any_of(
        unlocked.begin(), unlocked.end(),
        [&id](const GameServicesStore::Achievement& a) { return a.achievementId == id; });
  };
  std::string out;
  auto line = [&out](const std::string& id, bool on) {
    if (!out.empty()) out += '\n';
    out += id + (on ? "  unlocked" : "  locked");
  };
  for (const std::string& id : known) line(id, isUnlocked(id));
  for (const GameServicesStore::Achievement& a : unlocked)
    if (std::find(known.begin(), known.end(), a.achievementId) == known.end())
      line(a.achievementId, true);
  // Reached only when both lists are empty, since every id adds text.
  if (out.empty()) out = "No achievements yet";
  return out;
}

AchievementsScreen* AchievementsView::screen() const {
  LocalGameServices* services = ServicePlatform::localGameServices();
  return services ? services->achievementsScreen() : nullptr;
}

const void* AchievementsView::openModel() const {
  return screen();
}

std::string AchievementsView::describeRows() const {
  AchievementsScreen* s = screen();
  return s ? formatRows(achievementIds, *s) : std::string();
}

void AchievementsView::closeModel() {
  if (AchievementsScreen* s = screen()) s->close();
}

}  // namespace services
