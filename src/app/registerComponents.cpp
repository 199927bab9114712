// Registers every engine, game and service component type with the component registry, so
// that scene content can name them, sets the execution-order table, and connects the menus'
// service calls to the services.
#include "app/registerComponents.h"

#include <string>

#include "app/DemoWanderer.h"
#include "engine/EngineComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/chase/CameraController.h"
#include "game/chase/EnemyController.h"
#include "game/chase/SirenRotate.h"
#include "game/pickups/PowerupScript.h"
#include "game/pickups/PowerupsMainController.h"
#include "game/player/ControllerScript.h"
#include "game/player/PitsMainController.h"
#include "game/player/PlayerFrontColliderScript.h"
#include "game/player/PlayerSidesColliderScript.h"
#include "game/player/SwipeControls.h"
#include "game/presentation/BackPress.h"
#include "game/presentation/HUDController.h"
#include "game/presentation/MenuIdlePose.h"
#include "game/presentation/MenuScript.h"
#include "game/presentation/MenuServices.h"
#include "game/presentation/PauseKeys.h"
#include "game/presentation/ScoreBoard.h"
#include "game/presentation/SettingsMenu.h"
#include "game/presentation/SoundManager.h"
#include "game/presentation/WorldEffects.h"
#include "game/presentation/framespersecond.h"
#include "game/run/InGameScript.h"
#include "game/track/CheckPointsMain.h"
#include "game/track/ElementsGenerator.h"
#include "game/track/ObstacleScript.h"
#include "game/track/PatchesRandomizer.h"
#include "game/track/PathLineDrawer.h"
#include "services/AchievementsView.h"
#include "services/AdsManager.h"
#include "services/AppCard.h"
#include "services/AppCardColumn.h"
#include "services/AppCardPool.h"
#include "services/ConformationPopup.h"
#include "services/GameOverScoreSubmitter.h"
#include "services/GameServiceManager.h"
#include "services/LeaderboardsView.h"
#include "services/MainMenuServiceButtons.h"
#include "services/MenuAdsStartup.h"
#include "services/MenuServiceButtons.h"
#include "services/MoreApps.h"
#include "services/MoreAppsButton.h"
#include "services/Nox_HUD.h"
#include "services/Nox_Popup.h"
#include "services/RewardedAdView.h"

namespace app {

void registerGameComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  game::MenuServices menus;
  menus.menusStarted = [](engine::Scene& scene) { services::initAdsFromMenus(scene); };
  menus.askToQuit = services::askToQuitFromMenu;
  game::MenuServices::install(menus);
  engine::registerEngineComponents();
  auto& registry = engine::ComponentRegistry::global();
  registry.add<DemoWanderer>();
  registry.add<game::InGameScript>();
  registry.add<game::MenuScript>();
  registry.add<game::ScoreBoard>();
  registry.add<game::SettingsMenu>();
  registry.add<game::SoundManager>();
  registry.add<game::framespersecond>();
  registry.add<game::HUDController>();
  registry.add<game::WorldEffects>();
  registry.add<game::MenuIdlePose>();
  registry.add<game::BackPress>();
  registry.add<game::PauseKeys>();
  registry.add<game::ControllerScript>();
  registry.add<game::SwipeControls>();
  registry.add<game::CameraController>();
  registry.add<game::PowerupsMainController>();
  registry.add<game::PowerupScript>();
  registry.add<game::ElementsGenerator>();
  registry.add<game::ObstacleScript>();
  registry.add<game::CheckPointsMain>();
  registry.add<game::PatchesRandomizer>();
  registry.add<game::PathLineDrawer>();
  registry.add<game::PlayerFrontColliderScript>();
  registry.add<game::PlayerSidesColliderScript>();
  registry.add<game::PitsMainController>();
  registry.add<game::EnemyController>();
  registry.add<game::SirenRotate>();
  // More-apps catalogue.
  registry.add<services::MoreApps>();
  registry.add<services::AppCardPool>();
  registry.add<services::AppCard>();
  registry.add<services::AppCardColumn>();
  registry.add<services::MoreAppsButton>();

  // Services.
  registry.add<services::AdsManager>();
  registry.add<services::GameServiceManager>();
  registry.add<services::Nox_Popup>();
  registry.add<services::Nox_HUD>();
  registry.add<services::ConformationPopup>();
  registry.add<services::GameOverScoreSubmitter>();
  // Service screens drawn with screen controls, and the main menu's service buttons.
  registry.add<services::LeaderboardsView>();
  registry.add<services::AchievementsView>();
  registry.add<services::RewardedAdView>();
  registry.add<services::MainMenuServiceButtons>();

  // Start and frame order: the run controller before the menus, which may launch a run at
  // start; the path geometry before the patch sequencer before the element generator.
  registry.setExecutionOrder("InGameScript", -100);
  // The sound manager silences everything at its start: before the player controller and the
  // menus start theirs (the menus' tap, a replay's footsteps), or it would silence those too.
  registry.setExecutionOrder("SoundManager", -98);
  // The player controller starts before the menus too, since a pending replay launches the
  // run from the menus' start; the swipe recogniser runs before it in every frame, so that a
  // swipe is read before the release that ends it could count as a pause tap.
  registry.setExecutionOrder("SwipeControls", -96);
  registry.setExecutionOrder("ControllerScript", -95);
  // The chaser and the camera take their start-up state before the menus' start can launch a
  // pending replay (which would otherwise be undone by it), and each step follow the runner
  // after he has moved.
  registry.setExecutionOrder("EnemyController", -93);
  registry.setExecutionOrder("CameraController", -92);
  registry.setExecutionOrder("MenuScript", -90);
  registry.setExecutionOrder("CheckPointsMain", -60);
  registry.setExecutionOrder("PatchesRandomizer", -50);
  registry.setExecutionOrder("ElementsGenerator", -40);
}

}  // namespace app
