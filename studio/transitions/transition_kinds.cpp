/*
 * Turns requests that name only a transition kind into changes to the named entries of the
 * document's transition list. Setting the global transition first picks an entry name from a read
 * of the document, then changes or adds that entry in a separate write. Settings are looked up in
 * the entry of that kind first and in the per-kind store second, and an update merges into both.
 * Both changing functions end by applying the stage, after their document handle is gone.
 */
#include "studio/transitions/transition_kinds.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "studio/apply/apply_stage.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/transitions.hpp"

namespace corvalith::studio {

namespace {

using List = std::vector<NamedTransition>;

// The pointer leads into the list given, so it holds only while that list lives and isn't resized.
const NamedTransition* named(const List& list, std::string_view name) {
  const auto at = std::find_if(list.begin(), list.end(), [&](const NamedTransition& t) { return t.name == name; });
  return at == list.end() ? nullptr : &*at;
}

// The current entry wins over an earlier one of the same kind; only when the current one is of
// another kind does list order decide.
const NamedTransition* entry_of_kind(const List& list, std::string_view kind) {
  const auto current = std::find_if(list.begin(), list.end(), [](const NamedTransition& t) { return t.current; });
  if (current != list.end() && current->kind == kind) return &*current;
  const auto first = std::find_if(list.begin(), list.end(), [&](const NamedTransition& t) { return t.kind == kind; });
  return first == list.end() ? nullptr : &*first;
}

std::string default_name_of(std::string_view kind) {
  if (kind == "fade_transition") return "Fade";
  if (kind == "cut_transition") return "Cut";
  return std::string(kind);
}

// While sync_paused is set the document change stays but isn't applied here. Callers leave the
// block that holds their document handle before calling this.
void refresh(Stage& stage) {
  if (!stage.sync_paused) apply_stage(stage);
}

}  // namespace

// The merge is one level deep: {"a":1,"b":2} given {"b":3} becomes {"a":1,"b":3}, but a nested
// object is replaced whole. A given null is stored as null and doesn't remove the key.
json::Value merge_settings(const json::Value& old, const json::Value& given) {
  json::Value out = old.is_object() ? old : json::Value::object();
  if (given.is_object())
    for (const auto& [key, value] : given.items()) out[key] = value;
  return out;
}

StageResult<void> set_global_transition(Stage& stage, std::string_view kind, std::uint32_t ms) {
  if (!is_transition_kind(kind)) return std::unexpected(failure::unknown_transition_kind(kind));
  const std::uint32_t duration = kind == "cut_transition" ? 0 : std::min(ms, kLongestTransitionMs);
  std::string name;
  {
    CORVALITH_TRY(auto doc, stage.document.read());
    const std::string current(text_member(*doc, "current_transition").value_or("Fade"));
    const List list = transitions_list(*doc);
    const std::string own = default_name_of(kind);
    const auto first = std::find_if(list.begin(), list.end(), [&](const NamedTransition& t) { return t.kind == kind; });
    // The name is picked in order: the current entry if it has this kind, the entry with the
    // kind's default name, the first entry of the kind, and last the default name for a new entry.
    // This keeps a current entry of the right kind selected.
    if (const auto* e = named(list, current); e != nullptr && e->kind == kind) {
      name = current;
    } else if (const auto* d = named(list, own); d != nullptr && d->kind == kind) {
      name = own;
    } else {
      name = first != list.end() ? first->name : own;
    }
    // The name may belong to an entry of another kind, which must not be overwritten. With a wipe
    // called "Fade", a new fade becomes "Fade 2", or "Fade 3" if that is taken too.
    if (const auto* taken = named(list, name); taken != nullptr && taken->kind != kind) {
      for (std::uint64_t n = 2;; ++n) {
        const std::string candidate = name + " " + std::to_string(n);
        if (named(list, candidate) == nullptr) {
          name = candidate;
          break;
        }
      }
    }
  }
  {
    CORVALITH_TRY(auto doc, stage.document.write());
    // Read again, because the document may have changed since the first block let go of it.
    List list = transitions_list(*doc);
    auto at = std::find_if(list.begin(), list.end(), [&](const NamedTransition& t) { return t.name == name; });
    if (at != list.end()) {
      at->kind = std::string(kind);
      at->duration_ms = duration;
    } else {
      // A new entry starts with the settings stored earlier for its kind, or with an empty object.
      const json::Value* stored = member(*doc, "corvalith", "transition_settings");
      const json::Value* own = stored != nullptr ? member(*stored, kind) : nullptr;
      list.push_back({name, std::string(kind),
                      own != nullptr && own->is_object() && !own->empty() ? *own : json::Value::object(), duration,
                      false});
    }
    for (auto& t : list) t.current = t.name == name;
    store_transitions(*doc, list, name, duration);
  }
  refresh(stage);
  return {};
}

json::Value transition_kind_settings(Stage& stage, std::string_view kind) {
  auto doc = stage.document.read();
  if (!doc) return json::Value::object();
  const List list = transitions_list(**doc);
  // An entry of the kind settles the answer: if its settings aren't an object the result is empty,
  // and the store isn't consulted.
  if (const auto* e = entry_of_kind(list, kind); e != nullptr)
    return e->settings.is_object() ? e->settings : json::Value::object();
  const json::Value* stored = member(**doc, "corvalith", "transition_settings");
  const json::Value* own = stored != nullptr ? member(*stored, kind) : nullptr;
  return own != nullptr && own->is_object() ? *own : json::Value::object();
}

void update_transition_kind_settings(Stage& stage, std::string_view kind, const json::Value& settings) {
  {
    auto doc = stage.document.write();
    if (!doc) return;
    json::Value& document = **doc;
    if (!document.is_object()) return;
    json::Value& own = document["corvalith"];
    if (!own.is_object()) own = json::Value::object();
    json::Value& store = own["transition_settings"];
    if (!store.is_object()) store = json::Value::object();
    const json::Value* old = member(store, kind);
    // The right side is evaluated before the assignment's left side, so old is read before
    // indexing can add a key to the store.
    store[std::string(kind)] = merge_settings(old != nullptr ? *old : json::Value(), settings);

    const List list = transitions_list(document);
    const NamedTransition* target = entry_of_kind(list, kind);
    json::Value* entries = member(document, "transitions");
    if (target != nullptr && entries != nullptr && entries->is_array()) {
      for (auto& e : *entries) {
        // Names are compared trimmed, so "Slide " in the document still matches a target "Slide".
        // The kind is checked as well, since another kind may carry the same name.
        if (!e.is_object() || base::trim(text_or_empty(e, "name")) != target->name) continue;
        if (kind_of(e) != kind) continue;
        const json::Value* old_settings = member(e, "settings");
        e["settings"] = merge_settings(old_settings != nullptr ? *old_settings : json::Value(), settings);
      }
    }
  }
  refresh(stage);
}

}  // namespace corvalith::studio
