/*
 * Builds the one JSON answer that describes a stage. studio_state fills an object key by key from
 * small readers, each of which asks the stage again, so nothing is held between calls. The readers
 * that open the document turn a failed read into an empty list, a null or an empty optional, so an
 * unreadable document leaves their keys in place instead of failing the whole answer.
 */
#include "studio/lifecycle/studio_state_document.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/transitions.hpp"
#include "studio/program/program_controls.hpp"
#include "studio/lifecycle/scene_lists_view.hpp"
#include "studio/transitions/studio_mode_options.hpp"

namespace corvalith::studio {

namespace {

// The canvas size goes into the answer from these two constants; the stage isn't asked for one.
constexpr std::uint32_t kVerticalWidth = 1080;
constexpr std::uint32_t kVerticalHeight = 1920;

// Absent text becomes a JSON null, so the key is still there and a reader can tell "none" from a
// name.
json::Value optional_text(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value(nullptr);
}

json::Value named_transitions_json(Stage& stage) {
  json::Value out = json::Value::array();
  auto doc = stage.document.read();
  if (!doc) return out;
  for (const auto& t : transitions_list(**doc)) {
    json::Value row = json::Value::object();
    row["name"] = t.name;
    row["kind"] = t.kind;
    row["ms"] = t.duration_ms;
    row["default"] = t.current;
    // Settings that aren't an object, a null for instance, go out as {}, so a reader can look up a
    // key without testing the type first.
    row["settings"] = t.settings.is_object() ? t.settings : json::Value::object();
    out.push_back(std::move(row));
  }
  return out;
}

// The vertical canvas's scenes in its order, "current" marking the one it shows.
json::Value vertical_json(Stage& stage) {
  // Nothing comes back while the canvas is off, and the whole "vertical" part is then null.
  const auto current = vertical_current_scene(stage);
  if (!current) return nullptr;
  std::vector<SceneListEntry> scenes;
  auto doc = stage.document.read();
  if (!doc) return nullptr;
  const auto tables = scene_transition_tables(**doc);
  for (auto& name : vertical_scene_order(stage)) {
    // Compared before the next line moves the name into its entry.
    const bool on_air = name == *current;
    scenes.push_back(scene_list_entry(stage, **doc, tables, std::move(name), on_air, false, false));
  }
  json::Value out = json::Value::object();
  out["width"] = kVerticalWidth;
  out["height"] = kVerticalHeight;
  out["scenes"] = scene_list_to_json(scenes);
  out["current"] = *current;
  return out;
}

}  // namespace

TransitionInfo current_transition(Stage& stage) {
  // The default transition cut down to kind and length: a Fade of 450 ms answers
  // {"fade_transition", 450}.
  auto t = default_transition(stage);
  return {std::move(t.kind), t.duration_ms};
}

TransitionInfo quick_transition(Stage& stage) {
  auto list = quick_transitions(stage);
  // Without this check front() would be called on an empty list, which is undefined; a cut of 0 ms
  // stands in.
  if (list.empty()) return {"cut_transition", 0};
  return std::move(list.front());
}

std::vector<TransitionMatrixRule> transition_matrix(Stage& stage) {
  auto doc = stage.document.read();
  return doc ? transition_rules(**doc) : std::vector<TransitionMatrixRule>{};
}

std::optional<std::string> top_layer_source(Stage& stage) {
  auto doc = stage.document.read();
  if (!doc) return std::nullopt;
  auto name = text_member(**doc, "corvalith_top_layer");
  if (!name) return std::nullopt;
  // Copied into a string of its own, so the answer doesn't depend on the document read that ends
  // with this function.
  return std::string(*name);
}

json::Value studio_state(Stage& stage) {
  json::Value out = json::Value::object();
  out["scenes"] = scene_list_to_json(scene_lists_view(stage));
  out["current"] = program_scene(stage);
  out["transition"] = json::to_value(current_transition(stage));
  out["named_transitions"] = named_transitions_json(stage);
  out["transition_matrix"] = transition_matrix_to_json(transition_matrix(stage));
  out["preview"] = optional_text(studio_mode_scene(stage));
  out["quick"] = json::to_value(quick_transition(stage));
  out["studio_options"] = json::to_value(studio_mode_options(stage));
  // The live T-bar position is only in the answer of a T-bar move.
  out["tbar"] = json::Value{{"active", false}, {"at", 0}};
  out["black"] = black_state(stage);
  out["vertical"] = vertical_json(stage);
  out["top_layer"] = optional_text(top_layer_source(stage));
  return out;
}

}  // namespace corvalith::studio
