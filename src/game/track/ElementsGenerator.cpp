// Element generator operations as the patch sequencer sees them.
#include "game/track/ElementsGenerator.h"

namespace game {

ENGINE_DEFINE_COMPONENT(ElementsGenerator)

void ElementsGenerator::generateElements() {}

}  // namespace game
