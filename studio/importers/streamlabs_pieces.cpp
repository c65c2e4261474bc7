/*
 * Converts parts of a Streamlabs collection into OBS-style JSON, replacing Streamlabs ids with
 * unique names. The caller owns the name registry and the id maps, and shares them between calls.
 * Names are claimed first and recorded under their ids, then scene items and connection ends are
 * resolved through such a map. A map must therefore be filled before the items that refer to it
 * are converted, or those items are dropped.
 */
#include "studio/importers/streamlabs_pieces.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "base/json/value_reader.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "studio/document/document_reading.hpp"

namespace corvalith::studio {

namespace {

constexpr std::size_t kLongestTransitionName = 90;  // characters
// Used when a transition has no duration or one that is not a JSON integer.
constexpr std::int64_t kDefaultTransitionMs = 300;

double number_or(const json::Value& v, std::string_view key, double fallback) {
  return number_of(member(v, key)).value_or(fallback);
}

// Fractions are cut, not rounded: 12.7 gives 12 and -3.9 gives -3.
std::int64_t integer_or_zero(const json::Value* v) { return saturated_integer(number_of(v).value_or(0.0)); }

}  // namespace

// Casting a double outside the target range is undefined behaviour, so every such value is caught
// before the cast. NaN has to go first because it fails both comparisons and would reach the cast.
std::int64_t saturated_integer(double v) {
  if (std::isnan(v)) return 0;
  // As a double this constant is 2^63, one above the largest integer, so the comparison must
  // include equality.
  if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Claiming "Cam" three times gives "Cam", "Cam (1)" and "Cam (2)". The counter holds the next
// number to try and is created at the first clash.
std::string claim_unique_name(NameRegistry& registry, std::string_view wanted) {
  std::string given(wanted);
  if (registry.given.contains(wanted)) {
    auto counter = registry.counters.find(wanted);
    if (counter == registry.counters.end()) counter = registry.counters.emplace(std::string(wanted), 1).first;
    // Loops because a numbered name may already be taken, for instance by a source that was itself
    // called "Cam (1)". The counter rises on each try, so a free name is always reached.
    do {
      given = std::string(wanted) + " (" + std::to_string(counter->second) + ")";
      ++counter->second;
    } while (registry.given.contains(given));
  }
  registry.given.insert(given);
  return given;
}

// Items that are not objects or carry no text "sourceId" are skipped like those the map doesn't
// know. With "cam" and "s2" in the map, the items cam, gone, s2 come out as cam with id 1 and s2
// with id 2.
json::Value streamlabs_item_to_obs(const json::Value& items, const IdMap& names) {
  json::Value out = json::Value::array();
  if (!items.is_array()) return out;
  std::uint64_t number = 0;
  for (const auto& item : items) {
    if (!item.is_object()) continue;
    const auto source = text_member(item, "sourceId");
    if (!source) continue;
    const auto name = names.find(*source);
    if (name == names.end()) continue;
    json::Value o = json::Value::object();
    o["name"] = name->second;
    o["pos"] = {{"x", float_value(number_or(item, "x", 0.0))}, {"y", float_value(number_or(item, "y", 0.0))}};
    o["scale"] = {{"x", float_value(number_or(item, "scaleX", 1.0))},
                  {"y", float_value(number_or(item, "scaleY", 1.0))}};
    o["rot"] = float_value(number_or(item, "rotation", 0.0));
    o["visible"] = bool_member(item, "visible").value_or(true);
    const json::Value* crop = member(item, "crop");
    // Stands in for a missing or malformed crop so that all four sides read as 0. It has to be a
    // named local because the reference below may bind to it.
    const json::Value empty = json::Value::object();
    const json::Value& c = crop != nullptr && crop->is_object() ? *crop : empty;
    o["crop_top"] = integer_or_zero(member(c, "top"));
    o["crop_bottom"] = integer_or_zero(member(c, "bottom"));
    o["crop_left"] = integer_or_zero(member(c, "left"));
    o["crop_right"] = integer_or_zero(member(c, "right"));
    // Raised only for items that are kept, so skipped ones leave no gap in the ids.
    o["id"] = ++number;
    out.push_back(std::move(o));
  }
  return out;
}

// Every array element yields a transition, even one that is not an object, which gets the default
// type, name and duration.
json::Value streamlabs_transition_to_obs(const json::Value& transitions, NameRegistry& registry, IdMap& ids) {
  json::Value out = json::Value::array();
  if (!transitions.is_array()) return out;
  for (const auto& t : transitions) {
    const std::string_view wanted_raw = t.is_object() ? text_member(t, "name").value_or("Fade") : "Fade";
    // The second trim is needed because the cut can leave a space at the end. The limit applies
    // before a number is added, so the final name can be longer than 90 characters.
    std::string wanted(base::trim(base::take_chars(base::trim(wanted_raw), kLongestTransitionName)));
    // A missing name becomes "Fade", whereas one that is present but blank becomes "Transition".
    if (wanted.empty()) wanted = "Transition";
    const std::string name = claim_unique_name(registry, wanted);
    if (t.is_object())
      if (const auto id = text_member(t, "id")) ids[std::string(*id)] = name;
    json::Value o = json::Value::object();
    const json::Value* type = t.is_object() ? member(t, "type") : nullptr;
    o["id"] = type != nullptr ? *type : json::Value("fade_transition");
    o["name"] = name;
    const json::Value* settings = t.is_object() ? member(t, "settings") : nullptr;
    o["settings"] = settings != nullptr ? *settings : json::Value::object();
    std::int64_t duration = kDefaultTransitionMs;
    // A duration written with a fraction part, such as 500.0, is not an integer in JSON terms and
    // gives 300.
    if (const json::Value* d = t.is_object() ? member(t, "duration") : nullptr; d != nullptr && d->is_number_integer())
      duration = json::whole_number_of(*d).value_or(kDefaultTransitionMs);
    o["duration"] = duration;
    out.push_back(std::move(o));
  }
  return out;
}

json::Value convert_streamlabs_filters(const json::Value& node) {
  json::Value out = json::Value::array();
  const json::Value* items = node.is_object() ? member(node, "filters", "items") : nullptr;
  if (items == nullptr || !items->is_array()) return out;
  for (const auto& f : *items) {
    json::Value copy = f;
    // Overwrites an "id" the filter already had. The "type" stays in place, and elements that are
    // not objects are copied as they are.
    if (copy.is_object() && copy.contains("type")) copy["id"] = copy["type"];
    out.push_back(std::move(copy));
  }
  return out;
}

SceneRef imported_scene_ref(const json::Value& connection, const IdMap& scene_names, std::string_view member_name) {
  if (!connection.is_object()) return AnyScene{};
  const json::Value* end = member(connection, member_name);
  if (end == nullptr || end->is_null()) return AnyScene{};
  // A value of the wrong type, such as the number 7, counts as unmatched, so a damaged end does
  // not widen the connection to any scene.
  if (!end->is_string()) return Unmatched{};
  const auto& text = end->get_ref<const std::string&>();
  // Tested before the lookup, so a scene whose id is "all" can't be addressed by it.
  if (text.empty() || base::ascii_lower(text) == "all") return AnyScene{};
  const auto found = scene_names.find(text);
  if (found == scene_names.end()) return Unmatched{};
  return found->second;
}

}  // namespace corvalith::studio
