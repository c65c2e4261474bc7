/*
 * Builds an OBS-format scene document from a parsed Streamlabs collection. Sources are converted
 * first, then scenes are named, and only then are scene items resolved, because an item refers by
 * id to a source or to another scene. One name registry spans sources and scenes, so their names
 * stay distinct from each other, while transitions use a registry of their own. Connections come
 * last, since they need the final names of both transitions and scenes. Input of an unexpected
 * shape falls back to defaults or is left out; it doesn't stop the conversion.
 */
#include "studio/importers/streamlabs_conversion.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value_reader.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/importers/streamlabs_kinds.hpp"
#include "studio/importers/streamlabs_pieces.hpp"

namespace corvalith::studio {

namespace {

// Returns a reference, either into the document or to the static empty array, so the document must
// outlive the result.
const json::Value& items_or_empty(const json::Value& document, std::string_view outer) {
  static const json::Value kEmpty = json::Value::array();
  const json::Value* items = document.is_object() ? member(document, outer, "items") : nullptr;
  return items != nullptr && items->is_array() ? *items : kEmpty;
}

// Joins the two parts into one count of nanoseconds: sec 1 and nsec 500000000 give 1500000000. A
// missing part counts as 0, and a sum beyond the 64-bit range is clamped. The source must be an
// object.
std::int64_t sync_of(const json::Value& source) {
  const json::Value* offset = member(source, "syncOffset");
  if (offset == nullptr || !offset->is_object()) return 0;
  const double sec = number_of(member(*offset, "sec")).value_or(0.0);
  const double nsec = number_of(member(*offset, "nsec")).value_or(0.0);
  return saturated_integer(sec * 1'000'000'000.0 + nsec);
}

// Besides returning the source, this claims its name and records its id, which the scene items
// need later. An element that isn't an object still gives a source, named from "Source" and with
// an empty kind, so output positions match input positions.
json::Value convert_source(const json::Value& s, NameRegistry& names, IdMap& ids) {
  const json::Value* given_settings = s.is_object() ? member(s, "settings") : nullptr;
  // A copy, because the capture choice below edits the settings while the input stays untouched.
  json::Value settings =
      given_settings != nullptr && given_settings->is_object() ? *given_settings : json::Value::object();
  std::string kind(s.is_object() ? text_or_empty(s, "type") : "");
  // Has to come before the kind is translated. It also strips the capture list from the copied
  // settings, so they fit the kind it picked.
  if (kind == "screen_capture") kind = capture_kind_from_source_list(settings);
  const TranslatedKind translated = windows_kind_for(kind);
  const std::string name =
      claim_unique_name(names, s.is_object() ? text_member(s, "name").value_or("Source") : "Source");
  // emplace keeps the first entry, so a repeated id goes on meaning the first source that had it.
  if (s.is_object())
    if (const auto id = text_member(s, "id")) ids.emplace(std::string(*id), name);

  json::Value o = json::Value::object();
  o["id"] = translated.kind;
  o["versioned_id"] = translated.kind;
  o["name"] = name;
  // Settings made for another system's kind are dropped: a coreaudio_input_capture with a
  // device_id arrives with an empty object.
  o["settings"] = translated.keeps_settings ? std::move(settings) : json::Value::object();
  o["filters"] = convert_streamlabs_filters(s);
  o["sync"] = s.is_object() ? sync_of(s) : 0;
  const json::Value* volume = s.is_object() ? member(s, "volume") : nullptr;
  o["volume"] = volume != nullptr && volume->is_number() ? volume->get<double>() : 1.0;
  o["muted"] = s.is_object() ? bool_member(s, "muted").value_or(false) : false;
  const json::Value* monitoring = s.is_object() ? member(s, "monitoringType") : nullptr;
  // A number that isn't whole, such as 1.5, counts as 0 and isn't rounded.
  o["monitoring_type"] = monitoring != nullptr ? json::whole_number_of(*monitoring).value_or(0) : 0;
  return o;
}

// Turns each usable connection into a from/to/transition rule, in input order. Connections whose
// transition or scene can't be found are skipped.
void add_rules(const json::Value& document, const IdMap& transition_names, const IdMap& scene_names,
               json::Value& rules) {
  const json::Value* connections = document.is_object() ? member(document, "transitions", "connections") : nullptr;
  if (connections == nullptr || !connections->is_array()) return;
  using End = std::optional<std::string>;  // none: any scene
  // Pairs already given a rule. The order within a pair matters, so One to Two and Two to One are
  // separate rules.
  std::set<std::pair<End, End>> made;
  // Unmatched would also come out as none here and read as any scene, so unmatched ends must be
  // filtered out before this is called.
  const auto as_end = [](const SceneRef& e) -> End {
    if (const auto* name = std::get_if<std::string>(&e)) return *name;
    return std::nullopt;
  };
  for (const auto& c : *connections) {
    const auto transition = c.is_object() ? text_member(c, "transitionId") : std::nullopt;
    if (!transition) continue;
    const auto given = transition_names.find(*transition);
    if (given == transition_names.end()) continue;
    const SceneRef from = imported_scene_ref(c, scene_names, "fromSceneId");
    const SceneRef to = imported_scene_ref(c, scene_names, "toSceneId");
    if (std::holds_alternative<Unmatched>(from) || std::holds_alternative<Unmatched>(to)) continue;
    if (std::holds_alternative<AnyScene>(from) && std::holds_alternative<AnyScene>(to)) continue;
    // The first connection for a pair wins. Inserting only after the checks above keeps a rejected
    // connection from blocking a later valid one.
    if (!made.emplace(as_end(from), as_end(to)).second) continue;
    json::Value rule = json::Value::object();
    const auto end_value = [](const End& e) { return e ? json::Value(*e) : json::Value(nullptr); };
    rule["from"] = end_value(as_end(from));
    rule["to"] = end_value(as_end(to));
    rule["transition"] = given->second;
    rules.push_back(std::move(rule));
  }
}

}  // namespace

json::Value convert_streamlabs_collection(const json::Value& streamlabs, std::string_view name) {
  NameRegistry names;
  IdMap ids;
  json::Value sources = json::Value::array();
  for (const auto& s : items_or_empty(streamlabs, "sources")) sources.push_back(convert_source(s, names, ids));

  const json::Value& scenes = items_or_empty(streamlabs, "scenes");
  std::vector<std::string> scene_names;
  // All scenes get their names before any items are converted, so a scene can contain one that
  // comes later in the list.
  for (const auto& scene : scenes) {
    // Shares the registry with the sources: a scene "Main" beside a source "Main" becomes "Main
    // (1)".
    const std::string given =
        claim_unique_name(names, scene.is_object() ? text_member(scene, "name").value_or("Scene") : "Scene");
    if (scene.is_object())
      if (const auto id = text_member(scene, "id")) ids.emplace(std::string(*id), given);
    scene_names.push_back(given);
  }
  // Connections look up scenes here and not in ids, so a source's id can't match. Assignment lets
  // the last scene of a repeated id win, whereas ids keeps the first.
  IdMap scene_ids;
  for (std::size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i].is_object())
      if (const auto id = text_member(scenes[i], "id")) scene_ids[std::string(*id)] = scene_names[i];

  json::Value order = json::Value::array();
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const json::Value& scene = scenes[i];
    const json::Value* listed = scene.is_object() ? member(scene, "sceneItems", "items") : nullptr;
    json::Value items = streamlabs_item_to_obs(listed != nullptr ? *listed : json::Value(), ids);
    json::Value o = json::Value::object();
    o["id"] = "scene";
    o["versioned_id"] = "scene";
    o["name"] = scene_names[i];
    // Read before items is moved from. Items are numbered from 1 without gaps, so the count is
    // also the highest id in use.
    const std::size_t count = items.size();
    o["settings"] = {{"items", std::move(items)}, {"id_counter", count}};
    o["filters"] = convert_streamlabs_filters(scene);
    o["volume"] = 1.0;
    o["private_settings"] = json::Value::object();
    sources.push_back(std::move(o));
    json::Value entry = json::Value::object();
    entry["name"] = scene_names[i];
    order.push_back(std::move(entry));
  }

  NameRegistry transition_registry;
  IdMap transition_ids;
  const json::Value* listed = streamlabs.is_object() ? member(streamlabs, "transitions", "transitions") : nullptr;
  json::Value transitions =
      streamlabs_transition_to_obs(listed != nullptr ? *listed : json::Value(), transition_registry, transition_ids);
  // Stays empty when the default id is missing or names no converted transition.
  std::string current_transition;
  if (const json::Value* t = streamlabs.is_object() ? member(streamlabs, "transitions") : nullptr)
    if (const auto id = t->is_object() ? text_member(*t, "defaultTransitionId") : std::nullopt)
      if (const auto found = transition_ids.find(*id); found != transition_ids.end())
        current_transition = found->second;

  json::Value rules = json::Value::array();
  add_rules(streamlabs, transition_ids, scene_ids, rules);

  json::Value out = json::Value::object();
  out["name"] = std::string(name);
  out["sources"] = std::move(sources);
  out["transitions"] = std::move(transitions);
  const std::string first = scene_names.empty() ? std::string() : scene_names.front();
  out["current_scene"] = first;
  out["current_program_scene"] = first;
  out["current_transition"] = current_transition;
  out["scene_order"] = std::move(order);
  // The member is added only when there are rules, so a collection without usable connections
  // gives a plain document.
  if (!rules.empty()) {
    json::Value own = json::Value::object();
    own["transition_matrix"] = std::move(rules);
    out["corvalith"] = std::move(own);
  }
  return out;
}

}  // namespace corvalith::studio
