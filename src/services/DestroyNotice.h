// A small component that Nox_Popup and Nox_HUD put on the copies they make, so that they learn
// when a scene load takes the copy away (the copy then counts as empty and is made again).
#pragma once

#include <functional>

#include "engine/scene/Component.h"

namespace services {

class DestroyNotice : public engine::Component {
  ENGINE_COMPONENT(DestroyNotice)

 public:
  // Called once when the component is destroyed; cleared by an owner that goes first.
  std::function<void()> onGone;

  void onDestroy() override;
};

}  // namespace services
