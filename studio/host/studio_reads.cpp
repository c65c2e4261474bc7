/*
 * Answers questions about the Studio as plain values or JSON and leaves its state as it was. The
 * two reads that take the state check for a stage first and treat its absence differently: the
 * missing-file search gives an empty list, the speaker list an error text. The running-apps answer
 * takes no state at all.
 */
#include "studio/host/studio_reads.hpp"

#include <utility>

#include "studio/document/missing_files.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/source_views.hpp"

namespace corvalith::studio {

namespace {

json::Value device(const std::string& name, const std::string& id) {
  json::Value d = json::Value::object();
  d["name"] = name;
  d["id"] = id;
  return d;
}

}  // namespace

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
  // Without loaded settings or a chosen speaker, "current" falls back to a fixed pair, so a
  // successful answer carries a name and an id either way.
  if (state.settings && state.settings->monitoring) {
    out["current"] = device(state.settings->monitoring->first, state.settings->monitoring->second);
  } else {
    out["current"] = device("Default", "default");
  }
  return out;
}

json::Value running_apps() {
  json::Value out = json::Value::object();
  out["front"] = nullptr;
  out["running"] = json::Value::array();
  return out;
}

}  // namespace corvalith::studio
