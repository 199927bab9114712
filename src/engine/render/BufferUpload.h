// Streams a frame's vertex data into a GL buffer without stalling a threaded GL driver (Mesa's,
// which the window turns on): the buffer's old storage is orphaned, so that a frame the
// rasteriser is still drawing from it is not waited for, and the data goes in pieces small
// enough to be queued with the other calls. One piece larger than a queue entry makes the
// calling thread wait until the driver's thread has run everything queued before it, a sleep
// and a wake-up on the main thread each time. Meant for the few kilobytes of the screen
// controls: tens of kilobytes in pieces fill the queue faster than the driver's thread drains
// it, which makes the caller wait as well. Only engine .cpp files include this.
#pragma once

#include <cstddef>

#include "engine/render/GlApi.h"

namespace engine {

// Gives the buffer bound to `target` new storage of `capacity` bytes (at least `bytes`) and
// fills its first `bytes` from `data`.
void streamToBuffer(GLenum target, size_t capacity, const void* data, size_t bytes);

}  // namespace engine
