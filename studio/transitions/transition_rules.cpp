/*
 * Edits and looks up the two places that decide a scene's transition: the matrix of rules and the
 * table of per-scene choices. The setters check their input, change the document in a block of its
 * own and then apply the stage. They keep the two places from competing: setting an Any-to-scene
 * rule drops that scene's own choice, and setting a choice drops such rules. Lookups ask the rules
 * first and fall back to the per-scene table.
 */
#include "studio/transitions/transition_rules.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "base/try.hpp"
#include "studio/apply/apply_stage.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/transitions.hpp"

namespace corvalith::studio {

namespace {

// Returns a reference into the document, so use it only while the write handle is held.
json::Value& own_object(json::Value& document) {
  json::Value& own = document["corvalith"];
  if (!own.is_object()) own = json::Value::object();
  return own;
}

void refresh(Stage& stage) {
  if (!stage.sync_paused) apply_stage(stage);
}

}  // namespace

StageResult<void> set_transition_rule(Stage& stage, std::optional<std::string_view> from,
                                      std::optional<std::string_view> to, std::optional<std::string_view> transition) {
  if (from) CORVALITH_CHECK_OR_RETURN(main_scene_index(stage, *from));
  if (!from && !to) return std::unexpected(failure::rule_needs_a_scene());
  if (to) CORVALITH_CHECK_OR_RETURN(main_scene_index(stage, *to));
  // Refused only when a transition is given, so that a rule already stored for such a pair can
  // still be cleared.
  if (transition && from && to && *from == *to) return std::unexpected(failure::rule_between_one_scene());
  std::vector<TransitionMatrixRule> rules;
  {
    CORVALITH_TRY(auto doc, stage.document.read());
    if (transition && !named_transition_by_name(transitions_list(*doc), *transition))
      return std::unexpected(failure::no_transition(*transition));
    // The whole matrix is written back from this list, so a stored rule that
    // valid_transition_rules doesn't return is gone after the call.
    rules = valid_transition_rules(*doc);
  }
  // Makes an owned copy for comparing and storing. Any stays empty and equals only another empty
  // end, so clearing Any to B leaves A to B alone.
  const auto end = [](std::optional<std::string_view> v) {
    return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
  };
  // The old rule goes in both cases, set or clear, so a pair is never there twice; a new one is
  // then added at the end.
  std::erase_if(rules, [&](const TransitionMatrixRule& r) { return r.from == end(from) && r.to == end(to); });
  if (transition) rules.push_back({end(from), end(to), std::string(*transition)});
  {
    CORVALITH_TRY(auto doc, stage.document.write());
    if (doc->is_object()) {
      json::Value& own = own_object(*doc);
      own["transition_matrix"] = json::to_value(rules);
      // This runs when the rule is cleared too, so clearing Any to B also removes B's own choice.
      if (!from && to)
        if (json::Value* per_scene = member(own, "scene_transitions"); per_scene != nullptr && per_scene->is_object())
          per_scene->erase(std::string(*to));
      mark_named_transitions_v2(*doc);
    }
  }
  refresh(stage);
  return {};
}

StageResult<void> set_scene_transition(Stage& stage, std::string_view scene,
                                       const std::optional<TransitionInfo>& transition) {
  CORVALITH_CHECK_OR_RETURN(main_scene_index(stage, scene));
  {
    CORVALITH_TRY(auto doc, stage.document.write());
    if (doc->is_object()) {
      // The raw JSON is filtered here, so unlike in set_transition_rule, entries that aren't
      // readable rules are kept as they are.
      if (json::Value* matrix = member(*doc, "corvalith", "transition_matrix"); matrix != nullptr && matrix->is_array()) {
        json::Value kept = json::Value::array();
        for (auto& rule : *matrix) {
          // A missing "from" means Any just as null does. For scene B, {"to":"B"} is dropped and
          // {"from":"A","to":"B"} stays.
          const bool any_from = rule.is_object() && (!rule.contains("from") || rule["from"].is_null());
          const bool to_scene = rule.is_object() && text_member(rule, "to") == std::optional<std::string_view>(scene);
          if (!(any_from && to_scene)) kept.push_back(std::move(rule));
        }
        *matrix = std::move(kept);
      }
      json::Value& own = own_object(*doc);
      json::Value& per_scene = own["scene_transitions"];
      if (!per_scene.is_object()) per_scene = json::Value::object();
      // Without a transition the Any-to-scene rules removed above stay removed, and the scene's
      // own choice goes as well.
      if (transition) per_scene[std::string(scene)] = json::to_value(*transition);
      else per_scene.erase(std::string(scene));
    }
  }
  refresh(stage);
  return {};
}

SceneTransitionTables scene_transition_tables(const json::Value& document) {
  return {transitions_list(document), transition_rules(document)};
}

std::optional<std::string> any_to_scene_rule_in(const SceneTransitionTables& tables, std::string_view scene) {
  // Searched from the end so that the latest rule wins, passing over rules whose transition is no
  // longer in the list: with Slide and then a deleted name for one scene, the answer is Slide.
  for (auto r = tables.rules.rbegin(); r != tables.rules.rend(); ++r)
    if (!r->from && r->to == std::optional<std::string>(std::string(scene)) &&
        named_transition_by_name(tables.list, r->transition))
      return r->transition;
  return std::nullopt;
}

std::optional<std::string> any_to_scene_rule(Stage& stage, std::string_view scene) {
  auto doc = stage.document.read();
  if (!doc) return std::nullopt;
  return any_to_scene_rule_in(scene_transition_tables(**doc), scene);
}

std::optional<TransitionInfo> scene_transition_in(const json::Value& document, const SceneTransitionTables& tables,
                                                  std::string_view scene) {
  // A matching rule gives the kind and duration of the named entry; the per-scene choice counts
  // only when there is none.
  if (const auto rule = any_to_scene_rule_in(tables, scene))
    if (const auto entry = named_transition_by_name(tables.list, *rule))
      return TransitionInfo{entry->kind, entry->duration_ms};
  const json::Value* per_scene = member(document, "corvalith", "scene_transitions");
  const json::Value* own = per_scene != nullptr ? member(*per_scene, scene) : nullptr;
  if (own == nullptr) return std::nullopt;
  // A stored choice that can't be read counts as no choice.
  auto info = transition_info_from_json(*own);
  if (!info) return std::nullopt;
  return std::move(*info);
}

StageResult<std::optional<TransitionInfo>> scene_transition_view(Stage& stage, std::string_view scene) {
  CORVALITH_CHECK_OR_RETURN(main_scene_index(stage, scene));
  CORVALITH_TRY(auto doc, stage.document.read());
  return scene_transition_in(*doc, scene_transition_tables(*doc), scene);
}

}  // namespace corvalith::studio
