// Where the service managers get the platform's game-services clients and advertising service:
// the local implementations, made on first use from the user configuration, or stand-ins a
// test puts in their place. Main thread only.
#pragma once

#include "services/AchievementsClient.h"
#include "services/AdvertisingService.h"
#include "services/LeaderboardsClient.h"
#include "services/SignInClient.h"

namespace services {

class LocalAdvertisingService;
class LocalGameServices;

struct GameServicesClients {
  SignInClient* signIn = nullptr;
  LeaderboardsClient* leaderboards = nullptr;
  AchievementsClient* achievements = nullptr;
};

class ServicePlatform {
 public:
  static GameServicesClients gameServices();
  static AdvertisingService& advertising();

  // The local implementations once made (the desktop drawing reads their screens), else null.
  static LocalGameServices* localGameServices();
  static LocalAdvertisingService* localAdvertising();

  // Stand-ins used from now on instead of the local implementations; not owned.
  static void useGameServices(GameServicesClients clients);
  static void useAdvertising(AdvertisingService* service);
  // Drops stand-ins and local implementations and everything they had posted (tests).
  static void reset();
};

}  // namespace services
