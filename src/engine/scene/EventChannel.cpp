// The out-of-line part of EventChannel: its log line.
#include "engine/scene/EventChannel.h"

#include "engine/platform/Log.h"

namespace engine {

void reportFullEventChannel(size_t slots) {
  Log::print("EventChannel: all ", slots, " listener slots are taken; one more is ignored");
}

}  // namespace engine
