// Card pool: batches of template copies, handed out first in, first out.
#include "services/AppCardPool.h"

#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

namespace services {

// Moves card nodes between a queue of unused cards and a list of used ones, and copies the
// template when the queue runs low. Fresh copies join the back of the queue, returned cards its
// front.
ENGINE_DEFINE_COMPONENT(AppCardPool)

void AppCardPool::describe(engine::TypeBuilder<AppCardPool>& t) {
  t.field<&AppCardPool::UnusedCards>("UnusedCards")
      .field<&AppCardPool::UsedCards>("UsedCards")
      .field<&AppCardPool::PrefebAppCard>("PrefebAppCard");
}

engine::SceneNode* AppCardPool::GetAvailableCard() {
  // With 2 cards left a batch makes 5, and the handout leaves 4. Without a template or scene, the
  // remaining cards are still handed out until none is left.
  if (UnusedCards.size() <= kLowWater && PrefebAppCard && node().scene()) {
    const engine::SceneNode& root = PrefebAppCard->root();
    for (int i = 0; i < kBatch; ++i) {
      engine::SceneNode& card =
          scene().instantiate(*PrefebAppCard, root.position(), root.rotation(), &node());
      card.setLocalScale({1, 1, 1});
      // AppCardColumn skips inactive children, so spare cards leave no gap in the list.
      card.setActive(false);
      UnusedCards.push_back(&card);
    }
  }
  if (UnusedCards.empty()) {
    engine::Log::print("No Card in Pool!!");
    return nullptr;
  }
  engine::SceneNode* card = UnusedCards.front();
  UnusedCards.erase(UnusedCards.begin());
  UsedCards.push_back(card);
  return card;
}

void AppCardPool::ReturnAllCards() {
  for (engine::SceneNode* card : UsedCards) card->setActive(false);
  UnusedCards.insert(UnusedCards.begin(), UsedCards.begin(), UsedCards.end());
  UsedCards.clear();
}

}  // namespace services
