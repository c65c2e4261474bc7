/*
 * Each edit works on its own copy of the list: read_list fetches it, the edit checks and alters
 * it, and write_list stores it whole. The default travels as a name, because write_list sets every
 * entry's current flag from that name, so an edit that renames or removes entries works the name
 * out from the altered list. Matrix rules are changed by a callback inside the same write. Edits
 * that return an entry read it back from the document afterwards.
 */
#include "studio/transitions/named_transitions.hpp"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "studio/apply/apply_stage.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/scenes/name_rule.hpp"

namespace corvalith::studio {

namespace {

using List = std::vector<NamedTransition>;

constexpr std::string_view kCut = "cut_transition";

// The read handle ends with this function, so it is no longer held when write_list asks for the
// write.
StageResult<List> read_list(Stage& stage) {
  CORVALITH_TRY(auto doc, stage.document.read());
  return transitions_list(*doc);
}

List::iterator find(List& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [&](const NamedTransition& t) { return t.name == name; });
}

// Trims before checking, so "  Snap  " is stored as "Snap". Names used only to look up an entry
// don't pass through here and must match exactly.
StageResult<std::string> checked_name(std::string_view name) {
  const std::string_view trimmed = base::trim(name);
  if (!is_good_name(trimmed)) return std::unexpected(failure::bad_name());
  return std::string(trimmed);
}

// The flagged entry, else the first one, else an empty name for an empty list.
std::string current_default(const List& list) {
  const auto flagged = std::find_if(list.begin(), list.end(), [](const NamedTransition& t) { return t.current; });
  if (flagged != list.end()) return flagged->name;
  return list.empty() ? std::string() : list.front().name;
}

// What the matrix does with the rules that named a transition: renamed, or dropped.
using RuleChange = std::function<void(json::Value& rules)>;

// The collection's duration follows the default entry; 300 remains only when no entry has the
// default's name. An empty `rules` leaves the matrix as it is.
StageResult<void> write_list(Stage& stage, List list, const std::string& default_name, const RuleChange& rules) {
  std::uint32_t default_ms = 300;
  for (auto& t : list) {
    t.current = t.name == default_name;
    if (t.current) default_ms = t.duration_ms;
  }
  {
    // The write handle lives only in this block, so it is released before apply_stage runs.
    CORVALITH_TRY(auto doc, stage.document.write());
    store_transitions(*doc, list, default_name, default_ms);
    if (rules)
      if (json::Value* matrix = member(*doc, "corvalith", "transition_matrix"); matrix != nullptr && matrix->is_array())
        rules(*matrix);
    mark_named_transitions_v2(*doc);
  }
  // While syncing is paused only the document changes.
  if (!stage.sync_paused) apply_stage(stage);
  return {};
}

StageResult<NamedTransition> entry_after_write(Stage& stage, std::string_view name) {
  CORVALITH_TRY(auto list, read_list(stage));
  const auto at = find(list, name);
  if (at == list.end()) return std::unexpected(failure::no_transition(name));
  return *at;
}

}  // namespace

StageResult<NamedTransition> add_named_transition(Stage& stage, std::string_view name, std::string_view kind,
                                                  std::uint32_t ms, const json::Value& settings, bool make_default) {
  CORVALITH_TRY(auto list, read_list(stage));
  CORVALITH_TRY(const std::string given, checked_name(name));
  if (!is_transition_kind(kind)) return std::unexpected(failure::unknown_transition_kind(kind));
  if (ms > kLongestTransitionMs) return std::unexpected(failure::transition_too_long());
  if (!settings.is_object()) return std::unexpected(failure::transition_settings_not_object());
  if (find(list, given) != list.end()) return std::unexpected(failure::transition_taken(given));
  // In an empty list the new entry becomes the default even when make_default is false.
  const std::string before = list.empty() ? given : current_default(list);
  // A cut lasts 0 ms whatever the caller asked for: 500 is stored as 0.
  list.push_back({given, std::string(kind), settings, kind == kCut ? 0 : ms, false});
  CORVALITH_CHECK_OR_RETURN(write_list(stage, std::move(list), make_default ? given : before, {}));
  return entry_after_write(stage, given);
}

StageResult<NamedTransition> edit_transitions(Stage& stage, std::string_view name, const TransitionUpdate& update) {
  CORVALITH_TRY(auto list, read_list(stage));
  if (update.kind && !is_transition_kind(*update.kind))
    return std::unexpected(failure::unknown_transition_kind(*update.kind));
  if (update.ms && *update.ms > kLongestTransitionMs) return std::unexpected(failure::transition_too_long());
  if (update.settings && !update.settings->is_object())
    return std::unexpected(failure::transition_settings_not_object());
  const auto at = find(list, name);
  if (at == list.end()) return std::unexpected(failure::no_transition(name));
  // Has to be worked out before the next line overwrites the old kind.
  const bool kind_changed = update.kind && *update.kind != at->kind;
  if (update.kind) at->kind = *update.kind;
  // Tests the kind after the change, so turning an entry into a cut also resets its duration. An
  // entry that turns from a cut into another kind without a new `ms` keeps the 0.
  if (at->kind == kCut) at->duration_ms = 0;
  else if (update.ms) at->duration_ms = *update.ms;
  if (update.settings) {
    if (kind_changed || !at->settings.is_object()) {
      at->settings = *update.settings;
    } else {
      // The merge goes one level deep: {"direction":"left"} with {"swipe_in":true} keeps both
      // keys, but a nested object under the same key is replaced whole.
      for (const auto& [key, value] : update.settings->items()) at->settings[key] = value;
    }
  } else if (kind_changed) {
    // The old settings belonged to the old kind, so they don't carry over.
    at->settings = json::Value::object();
  }
  // Copied out because the list, and `at` with it, is moved away below.
  const std::string entry = at->name;
  const std::string chosen = update.make_default ? entry : current_default(list);
  CORVALITH_CHECK_OR_RETURN(write_list(stage, std::move(list), chosen, {}));
  return entry_after_write(stage, entry);
}

StageResult<NamedTransition> rename_named_transition(Stage& stage, std::string_view name, std::string_view new_name) {
  CORVALITH_TRY(auto list, read_list(stage));
  CORVALITH_TRY(const std::string given, checked_name(new_name));
  const auto at = find(list, name);
  if (at == list.end()) return std::unexpected(failure::no_transition(name));
  // Compared after trimming. The same name succeeds without a write, so nothing is applied either.
  if (given == at->name) return *at;
  if (find(list, given) != list.end()) return std::unexpected(failure::transition_taken(given));
  const std::string old = at->name;
  at->name = given;
  // Asked after the rename, so when the renamed entry is the default its new name is what gets
  // stored.
  const std::string chosen = current_default(list);
  // Runs inside write_list's write, so the list and the rules that name the transition change
  // together.
  CORVALITH_CHECK_OR_RETURN(write_list(stage, std::move(list), chosen, [&](json::Value& rules) {
    for (auto& rule : rules)
      if (rule.is_object() && text_member(rule, "transition") == std::optional<std::string_view>(old))
        rule["transition"] = given;
  }));
  return entry_after_write(stage, given);
}

StageResult<NamedTransition> duplicate_named_transition(Stage& stage, std::string_view name,
                                                        std::optional<std::string_view> new_name) {
  CORVALITH_TRY(auto list, read_list(stage));
  const auto at = find(list, name);
  if (at == list.end()) return std::unexpected(failure::no_transition(name));
  std::string given;
  if (new_name) {
    CORVALITH_TRY(given, checked_name(*new_name));
    if (find(list, given) != list.end()) return std::unexpected(failure::transition_taken(given));
  } else {
    const auto free = unique_transition_name(at->name, list);
    if (!free) return std::unexpected(failure::too_many_transition_copies());
    given = *free;
  }
  // Copied before the push_back below, which may move the list's storage and leave `at` dangling.
  NamedTransition copy = *at;
  copy.name = given;
  copy.current = false;
  const std::string chosen = current_default(list);
  list.push_back(std::move(copy));
  CORVALITH_CHECK_OR_RETURN(write_list(stage, std::move(list), chosen, {}));
  return entry_after_write(stage, given);
}

StageResult<void> remove_named_transition(Stage& stage, std::string_view name) {
  CORVALITH_TRY(auto list, read_list(stage));
  const auto at = find(list, name);
  if (at == list.end()) return std::unexpected(failure::no_transition(name));
  if (list.size() == 1) return std::unexpected(failure::last_transition());
  // Read before erase_if, which invalidates `at`.
  const bool was_default = at->current;
  const std::string removed(name);
  std::erase_if(list, [&](const NamedTransition& t) { return t.name == removed; });
  std::string chosen = current_default(list);
  // Without its flagged entry current_default would give the first one; a removed default hands
  // over to "Fade" when the list has it, wherever it stands. With only A and B, removing the
  // default A makes B the default.
  if (was_default) chosen = find(list, "Fade") != list.end() ? "Fade" : list.front().name;
  // Rebuilds the array in its old order. A rule that isn't an object names no transition and is
  // kept.
  return write_list(stage, std::move(list), chosen, [&](json::Value& rules) {
    json::Value kept = json::Value::array();
    for (auto& rule : rules)
      if (!(rule.is_object() && text_member(rule, "transition") == std::optional<std::string_view>(removed)))
        kept.push_back(std::move(rule));
    rules = std::move(kept);
  });
}

StageResult<void> set_default_transition(Stage& stage, std::string_view name) {
  CORVALITH_TRY(auto list, read_list(stage));
  if (find(list, name) == list.end()) return std::unexpected(failure::no_transition(name));
  return write_list(stage, std::move(list), std::string(name), {});
}

}  // namespace corvalith::studio
