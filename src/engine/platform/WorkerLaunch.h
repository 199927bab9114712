// How start-up work that needs no GL (reading the scene, baking font atlases, opening the sound
// device) runs beside the work that does: on a thread of its own on the desktop, and in the
// browser, which gives the page no threads, at the moment its result is asked for.
#pragma once

#include <future>

namespace engine {

#ifdef __EMSCRIPTEN__
constexpr std::launch kWorkerLaunch = std::launch::deferred;
#else
constexpr std::launch kWorkerLaunch = std::launch::async;
#endif

}  // namespace engine
