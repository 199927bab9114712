// The game service's sign-in client: the player's state and the sign-in request. Used by
// GameServiceManager; implemented by LocalGameServices and ScriptedGameServices.
#pragma once

#include "services/ServiceResult.h"

namespace services {

enum class PlayerState { SignedOut, SignedIn };

class SignInClient {
 public:
  virtual ~SignInClient() = default;
  virtual PlayerState playerState() const = 0;
  // One completion call: success, or failure with the error.
  virtual void signIn(Completion done) = 0;
};

}  // namespace services
