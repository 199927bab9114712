// Hands out more-apps card nodes, copying them from the card template in batches of three as
// children of its own node (the list's content node). MoreApps takes cards while filling the
// list and gives them all back before the next fill.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace services {

class AppCardPool : public engine::Component {
  ENGINE_COMPONENT(AppCardPool)

 public:
  // A pool holding this many unused cards or fewer makes a batch before handing one out.
  static constexpr size_t kLowWater = 2;
  static constexpr int kBatch = 3;

  std::vector<engine::SceneNode*> UnusedCards;
  std::vector<engine::SceneNode*> UsedCards;
  const engine::Template* PrefebAppCard = nullptr;

  static void describe(engine::TypeBuilder<AppCardPool>& t);

  // A card node (inactive until the caller fills and shows it), or null with "No Card in
  // Pool!!" logged when none can be had.
  virtual engine::SceneNode* GetAvailableCard();
  // Every handed-out card goes back, hidden, to the front of UnusedCards in the order it was
  // handed out, so that the next fill reuses the same cards in the same places.
  virtual void ReturnAllCards();
};

}  // namespace services
