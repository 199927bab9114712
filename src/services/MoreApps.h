// The more-apps catalogue: fetches the maker's other apps from the catalogue server through the
// web loader, downloads each app's icon and fills the scrolling popup with one card per app.
// Lives on a node kept across scene loads, one instance at a time (Instance). The screen's
// buttons call ShowMoreApps and Btn_Close (see MoreAppsButton); the game's own code calls neither.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/WebLoader.h"
#include "engine/scene/Component.h"
#include "services/MoreappsArray.h"

namespace engine {
class ScrollView;
}

namespace services {

class AppCardPool;

class MoreApps : public engine::Component {
  ENGINE_COMPONENT(MoreApps)

 public:
  // How long a downloaded icon is served from the cache, seconds (one day).
  static constexpr int64_t kIconCacheLife = 86400;
  // Cache life of the catalogue answer, the offline fallback: no limit.
  static constexpr int64_t kCatalogueCacheLife = 2147483647;

  // This app's identifier in the catalogue; set with the scene content.
  int32_t MoreappID = 0;
  // The last catalogue received.
  MoreappsArray FreshData;
  // Opens the catalogue; hidden until the catalogue is filled into the list.
  engine::SceneNode* BtnMoreApps = nullptr;
  // Icons of the current batch that have arrived, 0 up to the number of records.
  int32_t index = 0;
  // The list's content node; it carries the AppCardPool.
  engine::SceneNode* scrollParent = nullptr;
  AppCardPool* appcardpool = nullptr;
  engine::SceneNode* morepopup = nullptr;
  engine::ScrollView* scrollmoreapps = nullptr;

  // The live component, or null.
  static inline MoreApps* Instance = nullptr;
  // The catalogue and all its icons have arrived and the list is filled.
  static inline bool isMoreAppReady = false;

  static void describe(engine::TypeBuilder<MoreApps>& t);

  void onCreate() override;
  void onDestroy() override;

  // Shows the popup, or starts a new fetch when the catalogue is not ready.
  virtual void ShowMoreApps();
  // Hides the popup.
  virtual void Btn_Close();
  // Sends the catalogue request (nothing, with one log line, when no server is configured).
  virtual void GetMoreApps();

 protected:
  // A catalogue answer and the records read from it, or null when they are still to be read
  // (at most `limit` kept).
  virtual void onCatalogue(const std::string& text, std::shared_ptr<MoreappsArray> records,
                           size_t limit);
  // Starts a new batch of icon requests for FreshData; icons of earlier batches are ignored.
  virtual void requestIcons();
  virtual void onIconArrived(uint64_t batch, size_t record,
                             std::shared_ptr<const engine::Picture> icon);
  virtual void fillList();

 private:
  engine::WebLoader* loader_ = nullptr;
  // Counts batches of icon requests, so that a late icon of an earlier batch is recognised.
  uint64_t batch_ = 0;
  std::vector<engine::WebLoader::RequestId> iconRequests_;
};

}  // namespace services
