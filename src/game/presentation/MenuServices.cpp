// Holds the menus' service calls the application installs.
#include "game/presentation/MenuServices.h"

namespace game {

namespace {
MenuServices& slot() {
  static MenuServices calls;
  return calls;
}
}  // namespace

const MenuServices& MenuServices::installed() {
  return slot();
}

void MenuServices::install(const MenuServices& calls) {
  slot() = calls;
}

}  // namespace game
