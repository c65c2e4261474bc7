/*
 * Reads and writes small interface values under one key of the stage's document. Reads go through
 * extension_value and are checked as a whole, so one bad element gives the defaults instead of a
 * half-read value. Writes go through set_extension_value, after any limits have been checked.
 */
#include "studio/transitions/studio_mode_options.hpp"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/edits/edit_frame.hpp"

namespace corvalith::studio {

namespace {

std::optional<StudioOptions> read_options(const json::Value& v) {
  StudioOptions out;
  // Paired by index with kNames, and the same order gives the list form its meaning: [true, false]
  // sets swap to true and duplicate_scene to false, and leaves the other two at their
  // StudioOptions defaults. Keep both arrays in step.
  std::array<bool*, 4> fields{&out.swap, &out.duplicate_scene, &out.duplicate_sources, &out.double_click};
  constexpr std::array<std::string_view, 4> kNames{"swap", "duplicate_scene", "duplicate_sources", "double_click"};
  if (v.is_object()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const json::Value* m = member(v, kNames[i]);
      if (m == nullptr) continue;
      // One member of another type drops the whole result, including fields already filled in; a
      // missing member only keeps its default.
      if (!m->is_boolean()) return std::nullopt;
      *fields[i] = m->get<bool>();
    }
    return out;
  }
  if (v.is_array()) {
    // A shorter list is fine, but a fifth element would have no field to go to.
    if (v.size() > fields.size()) return std::nullopt;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_boolean()) return std::nullopt;
      *fields[i] = v[i].get<bool>();
    }
    return out;
  }
  return std::nullopt;
}

std::vector<TransitionInfo> default_quick() { return {{"cut_transition", 0}, {"fade_transition", 300}}; }

}  // namespace

json::Value extension_value(Stage& stage, std::string_view key) {
  auto doc = stage.document.read();
  if (!doc) return json::Value();
  const json::Value* v = member(**doc, "corvalith", key);
  return v != nullptr ? *v : json::Value();
}

void set_extension_value(Stage& stage, std::string_view key, json::Value value) {
  (void)edit_document(stage, [&](json::Value& document) {
    if (!document.is_object()) return;
    json::Value& own = document["corvalith"];
    // Any other value found here is replaced by an empty object, so the key below can be set.
    if (!own.is_object()) own = json::Value::object();
    own[std::string(key)] = std::move(value);
  });
}

StudioOptions studio_mode_options(Stage& stage) {
  return read_options(extension_value(stage, "studio_options")).value_or(StudioOptions{});
}

void set_studio_mode_options(Stage& stage, const StudioOptions& options) {
  set_extension_value(stage, "studio_options", json::to_value(options));
}

std::vector<TransitionInfo> quick_transitions(Stage& stage) {
  const json::Value stored = extension_value(stage, "quick");
  // A stored empty list is still an array and comes back empty, not as the default pair.
  if (!stored.is_array()) return default_quick();
  std::vector<TransitionInfo> out;
  for (const auto& e : stored) {
    auto info = transition_info_from_json(e);
    if (!info) return default_quick();
    out.push_back(std::move(*info));
  }
  return out;
}

StageResult<void> set_quick_transitions(Stage& stage, const std::vector<TransitionInfo>& list) {
  // Both limits are checked before storing, so a refused list leaves the old one in place. 16
  // entries of 20000 ms pass.
  if (list.size() > kMostQuickTransitions) return std::unexpected(failure::too_many_quick_transitions());
  for (const auto& t : list)
    if (t.ms > 20000) return std::unexpected(failure::too_many_quick_transitions());
  set_extension_value(stage, "quick", json::to_value(list));
  return {};
}

StageResult<void> set_deinterlace_mode(Stage& stage, std::string_view mode) {
  (void)stage;
  if (mode == "disable") return {};
  return std::unexpected(StageError{"Corvalith's own engine doesn't deinterlace yet."});
}

}  // namespace corvalith::studio
