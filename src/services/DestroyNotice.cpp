// The destroy notice runs its handler once.
#include "services/DestroyNotice.h"

namespace services {

ENGINE_DEFINE_COMPONENT(DestroyNotice)

void DestroyNotice::onDestroy() {
  auto handler = std::move(onGone);
  onGone = nullptr;
  if (handler) handler();
}

}  // namespace services
