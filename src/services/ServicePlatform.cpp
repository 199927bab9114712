// The local implementations live here for the life of the process, so that the advertising
// client of a platform is the same object on every call.
#include "services/ServicePlatform.h"

#include <memory>

#include "engine/platform/DataPaths.h"
#include "services/LocalAdvertisingService.h"
#include "services/LocalGameServices.h"
#include "services/ServiceConfig.h"
#include "services/ServiceFrames.h"

namespace services {

namespace {

struct State {
  std::unique_ptr<LocalGameServices> localGames;
  std::unique_ptr<LocalAdvertisingService> localAds;
  GameServicesClients games;
  AdvertisingService* ads = nullptr;
};

State& state() {
  static State s;
  return s;
}

std::filesystem::path gameServicesFile() {
  // Beside the settings database, so that --data-dir moves it too.
  return engine::DataPaths::settingsFile().parent_path() / "game-services.db";
}

}  // namespace

GameServicesClients ServicePlatform::gameServices() {
  State& s = state();
  if (s.games.signIn) return s.games;
  if (!s.localGames)
    s.localGames = std::make_unique<LocalGameServices>(
        gameServicesFile(), ServiceConfig::load(engine::DataPaths::configFile()));
  LocalGameServices* g = s.localGames.get();
  return GameServicesClients{g, g, g};
}

AdvertisingService& ServicePlatform::advertising() {
  State& s = state();
  if (s.ads) return *s.ads;
  if (!s.localAds)
    s.localAds = std::make_unique<LocalAdvertisingService>(
        ServiceFrames::global(), ServiceConfig::load(engine::DataPaths::configFile()));
  return *s.localAds;
}

LocalGameServices* ServicePlatform::localGameServices() {
  return state().localGames.get();
}

LocalAdvertisingService* ServicePlatform::localAdvertising() {
  return state().localAds.get();
}

void ServicePlatform::useGameServices(GameServicesClients clients) {
  state().games = clients;
}

void ServicePlatform::useAdvertising(AdvertisingService* service) {
  state().ads = service;
}

void ServicePlatform::reset() {
  // Posted completions may point into the local implementations.
  ServiceFrames::global().clear();
  State& s = state();
  s.localGames.reset();
  s.localAds.reset();
  s.games = GameServicesClients{};
  s.ads = nullptr;
}

}  // namespace services
