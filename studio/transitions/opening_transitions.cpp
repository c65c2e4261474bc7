/*
 * Reads the transition list and the matrix rules into vectors, lets the migration add to both,
 * filters the rules, and only then writes to the document. The filter has to run after the
 * migration, because a migrated rule may name an entry that the migration has just added. The
 * named_transitions_v2 mark is read first, to decide whether to migrate at all, and set last, when
 * a choice really became a rule.
 */
#include "studio/transitions/opening_transitions.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/text/utf8.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/transitions.hpp"
#include "studio/edits/scene_list_edits.hpp"

namespace corvalith::studio {

namespace {

constexpr std::uint32_t kDefaultMs = 300;
constexpr std::size_t kLongestName = 100;
constexpr std::string_view kCut = "cut_transition";

using Names = std::set<std::string, std::less<>>;

// The pointer goes into the vector, so it is good only until the list grows.
const NamedTransition* entry_named(const std::vector<NamedTransition>& list, std::string_view name) {
  const auto it = std::ranges::find(list, name, &NamedTransition::name);
  return it == list.end() ? nullptr : &*it;
}

// A null stored for the scene counts as no choice.
bool has_own_choice(const json::Value& document, std::string_view scene) {
  const json::Value* own = member(document, "corvalith", "scene_transitions");
  if (own == nullptr || !own->is_object()) return false;
  const auto it = own->find(std::string(scene));
  return it != own->end() && !it->is_null();
}

// Only a rule without a `from` counts; a rule from one given scene doesn't settle how the others
// enter.
bool has_entry_rule(const std::vector<TransitionMatrixRule>& rules, std::string_view scene) {
  return std::ranges::any_of(rules, [&](const TransitionMatrixRule& r) { return !r.from && r.to == scene; });
}

// The transition an OBS per-scene choice names: an entry of the list, else a new
// entry for a kind's display name; none for a name nobody knows.
std::optional<NamedTransition> base_transition(std::vector<NamedTransition>& list, const std::string& name,
                                               std::uint32_t wanted_ms) {
  // Returned as a copy, because copy_lasting may grow the list while the caller still uses the
  // base.
  if (const auto* found = entry_named(list, name)) return *found;
  const auto kind = transition_kind_for_name(name);
  if (!kind) return std::nullopt;
  // Takes the wanted duration at once, so the caller finds it matching and makes no second copy. A
  // cut gets 0 instead.
  NamedTransition made{name, std::string(*kind), json::Value::object(), *kind == kCut ? 0U : wanted_ms, false};
  list.push_back(made);
  return made;
}

// The name of the base's copy that lasts `ms`: found when the list has that exact
// copy, else appended.
std::string copy_lasting(std::vector<NamedTransition>& list, const NamedTransition& base, std::uint32_t ms) {
  const std::string suffix = fmt::format(" ({}ms)", ms);
  const auto suffix_chars = base::count_chars(suffix);
  // Keeps the whole name within 100 characters: " (500ms)" takes 8, which leaves 92 for the base's
  // name. The test prevents an unsigned wrap.
  const auto keep = suffix_chars > kLongestName ? 0 : kLongestName - suffix_chars;
  std::string name = std::string(base::take_chars(base.name, keep)) + suffix;
  if (const auto* same = entry_named(list, name)) {
    // All three have to match before the copy is shared. An entry that merely has the same name is
    // left alone and the new copy looks for a free name.
    if (same->kind == base.kind && same->duration_ms == ms && same->settings == base.settings) return name;
    if (auto free = unique_transition_name(name, list)) name = std::move(*free);
  }
  list.push_back(NamedTransition{name, base.kind, base.settings, ms, false});
  return name;
}

bool migrate_obs_choices(json::Value& document, std::vector<NamedTransition>& list,
                         std::vector<TransitionMatrixRule>& rules) {
  const auto vertical_order = vertical_scene_order_of(document);
  const Names vertical(vertical_order.begin(), vertical_order.end());
  const json::Value* sources = member(document, "sources");
  if (sources == nullptr) return false;
  bool migrated = false;
  for (const auto& choice : scene_transition_overrides(*sources, vertical)) {
    // What the Studio already holds for the scene wins. Rules pushed by this loop count too, so a
    // scene gets at most one.
    if (has_own_choice(document, choice.scene) || has_entry_rule(rules, choice.scene)) continue;
    // Without a duration the choice means 300 ms, not the entry's own: a 500 ms entry then gets a
    // 300 ms copy.
    const std::uint32_t ms = choice.ms.value_or(kDefaultMs);
    const auto base = base_transition(list, choice.transition, ms);
    if (!base) continue;
    // A cut is used as it is whatever the duration asked for. "Fade" at 300 ms serves a wish for
    // 300, while a wish for 500 gives "Fade (500ms)".
    const std::string transition =
        base->kind == kCut || base->duration_ms == ms ? base->name : copy_lasting(list, *base, ms);
    rules.push_back(TransitionMatrixRule{std::nullopt, choice.scene, transition});
    migrated = true;
  }
  return migrated;
}

// Rules whose transition is gone, that lead from a scene to itself, or that name a
// scene the main canvas doesn't have are dropped; of two rules between the same
// scenes the later one stays, in its own place.
std::vector<TransitionMatrixRule> cleaned(const json::Value& document, const std::vector<NamedTransition>& list,
                                          const std::vector<TransitionMatrixRule>& rules) {
  const auto vertical_order = vertical_scene_order_of(document);
  const Names vertical(vertical_order.begin(), vertical_order.end());
  Names main;
  if (const json::Value* sources = member(document, "sources"); sources != nullptr && sources->is_array()) {
    for (const auto& s : *sources) {
      if (is_scene(s) && text_member(s, "name") && !vertical.contains(name_of(s))) main.emplace(name_of(s));
    }
  }
  // An absent end stands for no particular scene and passes.
  const auto on_main = [&](const std::optional<std::string>& scene) { return !scene || main.contains(*scene); };
  std::vector<TransitionMatrixRule> out;
  for (const auto& rule : rules) {
    // Both ends have to be present to count as a scene leading to itself; two absent ends don't.
    if (!entry_named(list, rule.transition) || (rule.from && rule.to && *rule.from == *rule.to) ||
        !on_main(rule.from) || !on_main(rule.to)) {
      continue;
    }
    // Absent ends compare equal, so two rules into the same scene without a `from` are a pair as
    // well.
    std::erase_if(out, [&](const TransitionMatrixRule& r) { return r.from == rule.from && r.to == rule.to; });
    out.push_back(rule);
  }
  return out;
}

}  // namespace

void open_transitions(json::Value& document) {
  if (!document.is_object()) return;
  const json::Value* marked = member(document, "corvalith", "named_transitions_v2");
  // Only a boolean true counts as marked; a value of another type lets the migration run.
  const bool already_named = marked != nullptr && marked->is_boolean() && marked->get<bool>();
  auto list = transitions_list(document);
  auto rules = transition_rules(document);
  const bool migrated = !already_named && migrate_obs_choices(document, list, rules);
  const auto kept = cleaned(document, list, rules);

  const auto current = std::ranges::find_if(list, &NamedTransition::current);
  // Points into the list, which doesn't grow from here on.
  const NamedTransition* chosen = current != list.end() ? &*current : (list.empty() ? nullptr : &list.front());
  const std::string current_name = chosen != nullptr ? chosen->name : "Fade";
  // Looked up by name, so when entries share a name the first one gives the duration.
  const auto* first_of_name = entry_named(list, current_name);
  const std::uint32_t current_ms = first_of_name != nullptr ? first_of_name->duration_ms : kDefaultMs;

  // A collection with no list, no rules and no mark isn't given a list it never had.
  if (document.contains("transitions") || migrated || !kept.empty() || already_named) {
    store_transitions(document, list, current_name, current_ms);
  }
  // An existing matrix is written even when no rule is left, or its dropped rules would stay in
  // the document.
  if (!kept.empty() || member(document, "corvalith", "transition_matrix") != nullptr) {
    json::Value& own = document["corvalith"];
    // A "corvalith" of another type gives way to an empty object, which can hold the matrix.
    if (!own.is_object()) own = json::Value::object();
    own["transition_matrix"] = json::to_value(kept);
  }
  // Without a migrated choice the mark stays unset, so the next opening looks again.
  if (migrated) mark_named_transitions_v2(document);
}

}  // namespace corvalith::studio
