// Which buttons the custom popup of Nox_Popup shows.
#pragma once

#include <cstdint>

namespace services {

enum class PopupButtons : int32_t {
  OK = 0,        // OK only
  OKCANCEL = 1,  // OK and cancel
  CANCEL = 2,    // cancel only
};

}  // namespace services
