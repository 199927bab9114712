// The view component on each more-apps card: title, subtitle, icon and install button, filled
// from one catalogue record. AppCardPool hands the card nodes out; MoreApps fills them.
#pragma once

#include "engine/scene/Component.h"
#include "services/MoreAppsData.h"

namespace engine {
class ScreenButton;
class ScreenImage;
class ScreenText;
}  // namespace engine

namespace services {

class AppCard : public engine::Component {
  ENGINE_COMPONENT(AppCard)

 public:
  engine::ScreenText* txt_appname = nullptr;
  engine::ScreenText* txt_appsubtitle = nullptr;
  engine::ScreenButton* btn_instal = nullptr;
  engine::ScreenImage* Img_icon = nullptr;

  static void describe(engine::TypeBuilder<AppCard>& t);

  // Shows the record; the install button then opens its trimmed appUrl (http and https only,
  // through the link opener). A card filled again opens the newer record's page only.
  virtual void SetAppcard(const MoreAppsData* data);
};

}  // namespace services
