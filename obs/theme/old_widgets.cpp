/*
 * Finds the browser sources in OBS whose page belongs to a known overlay service, and where each
 * is shown. It asks for the browser inputs, then for each one's settings to get its URL, and keeps
 * those that overlay_service_label recognizes. The scene list is fetched last and matched to them
 * by source name. The first request that fails ends the whole search with its error, so a caller
 * never gets a partial list.
 */
#include "obs/theme/old_widgets.hpp"

#include "base/json/form.hpp"
#include "base/json/value.hpp"
#include "obs/control/answer_fields.hpp"
#include "obs/payload/obs_payloads.hpp"

namespace corvalith::obs {

CORVALITH_JSON_RECORD_FORM(WidgetPlacement, "WidgetPlacement", json::field("scene", &WidgetPlacement::scene),
                           json::field("item_id", &WidgetPlacement::item_id),
                           json::field("enabled", &WidgetPlacement::enabled))
CORVALITH_JSON_RECORD_FORM(OldWidget, "OldWidget", json::field("source", &OldWidget::source),
                           json::field("vendor", &OldWidget::vendor),
                           json::field("placements", &OldWidget::placements))

async::Task<ObsResult<std::vector<OldWidget>>> obs_old_widgets(const ObsClient& client) {
  json::Value kind = json::Value::object();
  kind["inputKind"] = "browser_source";
  auto answer = co_await client.request("GetInputList", std::move(kind));
  if (!answer) co_return std::unexpected(classify_obs_error(std::move(answer.error())));
  auto list = array_field(*answer, "inputs");
  if (!list) co_return std::unexpected(classify_obs_error(std::move(list.error())));
  std::vector<std::string> names;
  for (const auto& input : **list) {
    auto name = text_field(input, "inputName");
    if (!name) co_return std::unexpected(classify_obs_error(std::move(name.error())));
    names.push_back(std::move(*name));
  }
  std::vector<OldWidget> widgets;
  for (auto& name : names) {
    json::Value ask = json::Value::object();
    ask["inputName"] = name;
    auto settings = co_await client.request("GetInputSettings", std::move(ask));
    if (!settings) co_return std::unexpected(classify_obs_error(std::move(settings.error())));
    // Stays empty when the settings hold no URL as text, which is no error: the label lookup below
    // decides on the empty string too.
    std::string url;
    if (auto s = settings->find("inputSettings"); s != settings->end() && s->is_object()) {
      if (auto u = s->find("url"); u != s->end() && u->is_string()) url = u->get<std::string>();
    }
    if (auto vendor = overlay_service_label(url)) widgets.push_back({std::move(name), std::move(*vendor), {}});
  }
  // With nothing found, the scenes needn't be asked for.
  if (widgets.empty()) co_return widgets;
  auto scenes = co_await obs_list_scenes(client);
  if (!scenes) co_return std::unexpected(std::move(scenes.error()));
  for (const auto& scene : scenes->scenes) {
    for (const auto& item : scene.items) {
      for (auto& w : widgets) {
        if (w.source != item.source) continue;
        w.placements.push_back({scene.name, item.id, item.enabled});
        // One item shows one source, and input names are unique in OBS, so no later widget can
        // match. A widget that is in several scenes collects one placement for each item.
        break;
      }
    }
  }
  co_return widgets;
}

}  // namespace corvalith::obs
