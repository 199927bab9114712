// Card filling. The store address comes from the catalogue server, so it goes only to the link
// opener, which refuses anything but http:// and https:// with a log line.
#include "services/AppCard.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/ScreenButton.h"
#include "engine/ui/ScreenImage.h"
#include "engine/ui/ScreenText.h"

namespace services {

ENGINE_DEFINE_COMPONENT(AppCard)

void AppCard::describe(engine::TypeBuilder<AppCard>& t) {
  t.field<&AppCard::txt_appname>("txt_appname")
      .field<&AppCard::txt_appsubtitle>("txt_appsubtitle")
      .field<&AppCard::btn_instal>("btn_instal")
      .field<&AppCard::Img_icon>("Img_icon");
}

void AppCard::SetAppcard(const MoreAppsData* data) {
  if (!data) {
    engine::Log::print("DATA NULL");
    return;
  }
  if (txt_appname) txt_appname->setText(data->appName);
  if (txt_appsubtitle) txt_appsubtitle->setText(data->appInfo);
  if (Img_icon) Img_icon->setPicture(data->texicon);
  if (btn_instal) {
    // Cards are filled again by later fetches; an older record's handler must not stay.
    btn_instal->removeAllClickHandlers();
    btn_instal->addClickHandler(
        [url = MoreAppsData::trimmed(data->appUrl)] { engine::Application::openUrl(url); });
  }
}

}  // namespace services
