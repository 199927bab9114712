// The catalogue's fetch, icon batches and list filling. Changes from the plain algorithm, all
// for faults it would show: the icon count restarts with every batch and late icons of an
// earlier batch are ignored; a fill gives the previous fill's cards back first, so every app is
// listed once; and a stored "MoreApps" that differs from MoreappID is updated when the cache is
// cleared, so that the offline fallback is wiped once, not at every start.
#include "services/MoreApps.h"

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Text.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "services/AppCard.h"
#include "services/AppCardPool.h"
#include "services/MoreAppsConfig.h"

namespace services {

ENGINE_DEFINE_COMPONENT(MoreApps)

void MoreApps::describe(engine::TypeBuilder<MoreApps>& t) {
  t.field<&MoreApps::MoreappID>("MoreappID")
      .field<&MoreApps::BtnMoreApps>("BtnMoreApps")
      .field<&MoreApps::index>("index")
      .field<&MoreApps::scrollParent>("scrollParent")
      .field<&MoreApps::appcardpool>("appcardpool")
      .field<&MoreApps::morepopup>("morepopup")
      .field<&MoreApps::scrollmoreapps>("scrollmoreapps");
}

void MoreApps::onCreate() {
  if (Instance && Instance != this) {
    scene().destroy(node());
    return;
  }
  if (BtnMoreApps) BtnMoreApps->setActive(false);
  isMoreAppReady = false;
  Instance = this;
  loader_ = &engine::WebLoader::global();
  loader_->attach(engine());
  GetMoreApps();
  node().setKeepAcrossLoads(true);

  engine::SettingsStore& settings = engine::SettingsStore::global();
  if (settings.hasKey("MoreApps") && settings.getInt("MoreApps") == MoreappID) return;
  try {
    settings.setInt("MoreApps", MoreappID);
  } catch (const engine::SettingsError&) {
    // The store has logged why; the cache is still cleared for this app.
  }
  loader_->clearCache();
}

void MoreApps::onDestroy() {
  if (Instance != this) return;
  if (loader_) {
    loader_->cancelOwner(this);
    loader_->detach(engine());
  }
  Instance = nullptr;
  isMoreAppReady = false;
}

void MoreApps::ShowMoreApps() {
  if (!isMoreAppReady) {
    GetMoreApps();
    return;
  }
  if (scrollmoreapps) scrollmoreapps->setVerticalPosition(1.0f);
  if (morepopup) morepopup->setActive(true);
}

void MoreApps::Btn_Close() {
  if (morepopup) morepopup->setActive(false);
}

void MoreApps::GetMoreApps() {
  engine::Log::print("GetMoreApps Initialized..", engine().clock().time());
  isMoreAppReady = false;
  if (!loader_) return;
  const std::string base = MoreAppsConfig::catalogueUrl();
  if (base.empty()) {
    engine::Log::print(
        "More apps: no catalogue server configured (\"catalogueUrl\" in the configuration file "
        "or --catalogue-url); no catalogue request sent");
    return;
  }
  std::string problem;
  const std::string url = MoreAppsConfig::catalogueRequestUrl(base, problem);
  if (url.empty()) {
    engine::Log::print("More apps: the catalogue server address \"", engine::escapedForLog(base),
                       "\" ", problem, "; no catalogue request sent");
    return;
  }
  engine::TextRequestOptions options;
  options.storeInCache = true;
  options.fallBackToCache = true;
  options.cacheLifeSeconds = kCatalogueCacheLife;
  // The answer is read into records on the loader's worker: a catalogue of megabytes takes
  // tens of milliseconds to read, too long for a frame.
  const size_t limit = MoreAppsConfig::catalogueRecordLimit();
  loader_->loadReadText<MoreappsArray>(
      url, {{"app_id", MoreAppsData::trimmed(std::to_string(MoreappID))}}, std::move(options),
      [limit](const std::string& text, std::string& problem) -> std::shared_ptr<MoreappsArray> {
        auto records = std::make_shared<MoreappsArray>();
        if (!MoreappsArray::parse(text, *records, problem, limit)) return nullptr;
        return records;
      },
      [this, limit](const std::string& text, std::shared_ptr<MoreappsArray> records) {
        onCatalogue(text, std::move(records), limit);
      },
      this);
}

void MoreApps::onCatalogue(const std::string& text, std::shared_ptr<MoreappsArray> records,
                           size_t limit) {
  if (records) {
    FreshData = std::move(*records);
  } else {
    // A stored copy the worker could not read for us (changed meanwhile, or damaged).
    std::string problem;
    if (!MoreappsArray::parse(text, FreshData, problem, limit)) {
      engine::Log::print("More apps: the catalogue answer is not usable: ", problem,
                         "; keeping the catalogue received before");
      return;
    }
  }
  if (FreshData.droppedRecords > 0)
    engine::Log::print("More apps: the catalogue lists ", limit + FreshData.droppedRecords,
                       " apps; kept the first ", limit, " and dropped output[", limit,
                       "] to output[", limit + FreshData.droppedRecords - 1,
                       "] (\"catalogueMaxRecords\" in the configuration file)");
  requestIcons();
}

void MoreApps::requestIcons() {
  isMoreAppReady = false;
  for (engine::WebLoader::RequestId id : iconRequests_) loader_->cancel(id);
  iconRequests_.clear();
  ++batch_;
  index = 0;
  if (FreshData.output.empty()) return;
  const uint64_t batch = batch_;
  engine::PictureRequestOptions options;
  options.storeInCache = true;
  options.serveFromCache = true;
  options.cacheLifeSeconds = kIconCacheLife;
  for (size_t i = 0; i < FreshData.output.size(); ++i) {
    const std::string address = MoreAppsData::trimmed(FreshData.output[i].appIcon);
    if (address.empty()) {
      // Such a record would otherwise keep the whole catalogue from ever becoming ready.
      engine::Log::print("More apps: \"", engine::escapedForLog(FreshData.output[i].appName),
                         "\" has no icon address; its card shows none");
      onIconArrived(batch, i, nullptr);
      continue;
    }
    iconRequests_.push_back(loader_->loadPicture(
        address, options,
        [this, batch, i](std::shared_ptr<const engine::Picture> icon) {
          onIconArrived(batch, i, std::move(icon));
        },
        this));
  }
}

void MoreApps::onIconArrived(uint64_t batch, size_t record,
                             std::shared_ptr<const engine::Picture> icon) {
  if (batch != batch_ || record >= FreshData.output.size()) return;
  FreshData.output[record].texicon = std::move(icon);
  const auto count = static_cast<int32_t>(FreshData.output.size());
  if (index < count) index = index + 1;
  if (index < count) return;
  isMoreAppReady = true;
  engine::Log::print("More Apps Synk Completed:", engine().clock().time());
  fillList();
}

void MoreApps::fillList() {
  appcardpool = scrollParent ? scrollParent->getComponent<AppCardPool>() : nullptr;
  if (!appcardpool) {
    engine::Log::print("More apps: scrollParent has no AppCardPool; the list is not filled");
    return;
  }
  appcardpool->ReturnAllCards();
  for (const MoreAppsData& record : FreshData.output) {
    engine::SceneNode* card = appcardpool->GetAvailableCard();
    if (!card) continue;
    if (auto* view = card->getComponent<AppCard>()) view->SetAppcard(&record);
    card->setActive(true);
  }
  if (!FreshData.output.empty()) {
    if (scrollmoreapps) scrollmoreapps->setVerticalPosition(1.0f);
    if (BtnMoreApps) BtnMoreApps->setActive(true);
    isMoreAppReady = true;
  }
}

}  // namespace services
