#include "studio/host/reads/capture_device_check.hpp"

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr std::array<std::string_view, 4> kCameraIdentity = {"device", "uid", "video_device_id", "device_id"};

// The names of the collection's camera sources that capture the asked device.
std::vector<std::string> camera_sources(Stage& stage, const DeviceCheckInputs& in) {
  if (!is_camera_kind(in.kind)) return {};
  json::Value sources;
  {
    auto doc = stage.document.read();
    if (!doc) return {};
    const json::Value* s = sources_of(**doc);
    if (s == nullptr || !s->is_array()) return {};
    sources = *s;
  }
  std::vector<std::string> names;
  for (const auto& s : sources) {
    bool matches = source_matches_device(s, in.kind, in.key, in.value, true);
    for (const auto key : kCameraIdentity) {
      if (matches || !in.settings.is_object()) break;
      if (const json::Value* v = member(in.settings, key)) matches = source_matches_device(s, in.kind, key, *v, true);
    }
    if (matches) names.emplace_back(name_of(s));
  }
  return names;
}

std::shared_ptr<ziroraraz::MediaEngine> engine_of(Stage& stage) {
  if (auto cell = stage.engine.read(); cell) return **cell;
  return nullptr;
}

std::string device_text(const json::Value& value) {
  return value.is_string() ? value.get<std::string>() : json::value_to_text(value);
}

}  // namespace

bool camera_device_waiting(Stage& stage, const DeviceCheckInputs& in) {
  const auto names = camera_sources(stage, in);
  if (names.empty()) return false;
  const auto engine = engine_of(stage);
  if (!engine) return false;
  for (const auto& name : names) {
    if (engine->item_status_by_name(name) == std::optional<std::string>("waiting")) return true;
  }
  return false;
}

bool camera_device_in_use(Stage& stage, const DeviceCheckInputs& in) {
  if (!engine_of(stage) || camera_sources(stage, in).empty()) return false;
  // A camera opens for one reader at a time: while a source has it, the still
  // comes from that source's picture or not at all.
  return !capture_device_job(stage, in).has_value();
}

std::optional<SourceView> capture_device_job(Stage& stage, const DeviceCheckInputs& in) {
  // A picker's look never starts the engine: with none running, nothing holds the device.
  if (!engine_of(stage)) return std::nullopt;
  return device_source_preview(stage, in.kind, device_text(in.value), in.settings, in.width);
}

DeviceCheck capture_device_check(StudioState& state, DeviceCheckInputs in) {
  DeviceCheck answer;
  if (!state.stage) return answer;
  auto& stage = *state.stage;
  if (camera_device_waiting(stage, in) || camera_device_in_use(stage, in)) {
    answer.held = true;
  } else {
    answer.job = capture_device_job(stage, in);
  }
  // The settings go here, on the window's thread, with the rest of the inputs.
  return answer;
}

}  // namespace corvalith::studio
