/*
 * Builds small answers about the open Studio and the desktop around it. The reads that need a
 * stage look for it first: the lists come back empty without one, while monitoring_devices answers
 * with an error text. The desktop reads take no state and ask the window system afresh on each
 * call, and screens numbers the displays by their place in sorted_screens.
 */
#include "studio/host/reads/studio_reads.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "studio/apply/web_page_actions.hpp"
#include "studio/document/missing_files.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/source_views.hpp"
#include "ziroraraz/capture/x11_targets.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

// The listed devices and the current one share this shape, so a caller can match them by id.
json::Value device(const std::string& name, const std::string& id) {
  json::Value d = json::Value::object();
  d["name"] = name;
  d["id"] = id;
  return d;
}

}  // namespace

std::vector<EngineNotice> take_engine_notices(StudioState& state) {
  std::vector<EngineNotice> out;
  if (!state.stage) return out;
  auto held = state.stage->engine.read();
  // Two things can be absent: the read access itself, and an engine in the slot that it opens.
  if (!held || !**held) return out;
  for (auto& n : (**held)->take_engine_notices()) {
    out.push_back({std::move(n.kind), std::move(n.title), std::move(n.body)});
  }
  return out;
}

json::Value take_source_notices(StudioState& state) {
  json::Value list = json::Value::array();
  if (!state.stage) return list;
  for (auto& [name, stalled] : web_page_list(*state.stage)) {
    list.push_back(json::Value{{"name", std::move(name)}, {"flag", stalled}});
  }
  return list;
}

std::vector<std::string> search_missing_files(StudioState& state) {
  std::vector<std::string> paths;
  if (!state.stage) return paths;
  for (auto& file : source_files(*state.stage)) paths.push_back(std::move(file.path));
  return paths;
}

std::expected<json::Value, std::string> monitoring_devices(const StudioState& state) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  json::Value devices = json::Value::array();
  for (const auto& [name, id] : monitoring_device_list()) devices.push_back(device(name, id));
  json::Value out = json::Value::object();
  out["devices"] = std::move(devices);
  // Settings that aren't loaded and settings without a choice both end at the default device. A
  // stored choice is answered as it stands, without a look at whether it is still listed.
  if (state.settings && state.settings->monitoring) {
    out["current"] = device(state.settings->monitoring->first, state.settings->monitoring->second);
  } else {
    out["current"] = device("Default", "default");
  }
  return out;
}

json::Value running_apps() {
  json::Value running = json::Value::array();
  std::set<std::string> seen;
  for (auto& window : ziroraraz::list_windows()) {
    // The set keeps its own copy of the title, so the original can be moved out afterwards. Titles
    // A, B, A give A, B.
    if (seen.insert(window.title).second) running.push_back(std::move(window.title));
  }
  json::Value out = json::Value::object();
  // Set to null first, so the member is there even when no window is active or its process has no
  // program name.
  out["front"] = nullptr;
  if (const auto process = ziroraraz::active_window_process()) {
    if (auto program = ziroraraz::process_program_name(*process)) out["front"] = std::move(*program);
  }
  out["running"] = std::move(running);
  return out;
}

std::vector<ziroraraz::DisplayRecord> sorted_screens() {
  auto displays = ziroraraz::list_display_records();
  // The stable form keeps the other displays in their order, on which their numbers depend: B, A,
  // C with A as primary becomes A, B, C.
  std::ranges::stable_partition(displays, [](const auto& d) { return d.primary; });
  return displays;
}

json::Value screens() {
  const auto displays = sorted_screens();
  json::Value out = json::Value::array();
  for (std::size_t i = 0; i < displays.size(); ++i) {
    json::Value screen = json::Value::object();
    screen["index"] = i;
    screen["name"] = "Display " + std::to_string(i + 1);
    // A negative size is raised to 0 before the cast, which would otherwise turn -1 into
    // 4294967295.
    screen["width"] = static_cast<std::uint32_t>(std::max(displays[i].width, 0));
    screen["height"] = static_cast<std::uint32_t>(std::max(displays[i].height, 0));
    // The first place counts as main even if no display was marked primary.
    screen["main"] = i == 0;
    out.push_back(std::move(screen));
  }
  return out;
}

json::Value vertical_follow_off() {
  return json::Value{{"on", false}, {"scene", nullptr}, {"item", nullptr},
                     {"found", false}, {"face", false}, {"what", nullptr}};
}

}  // namespace corvalith::studio
