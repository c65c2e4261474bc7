/*
 * Reads the named transitions and the scene-to-scene rules out of the document, writes the list
 * back, and picks the transition for a switch between two scenes. The rest builds on
 * transitions_list, which settles names, kinds and durations and answers at least the current
 * transition. Rules pass through transition_rules and then valid_transition_rules, which drops
 * those whose transition or scene is gone, before transition_for_switch ranks them. Older settings
 * kept by kind fill in for empty ones until mark_named_transitions_v2 is called.
 */
#include "studio/document/transitions.hpp"

#include <algorithm>
#include <array>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"

namespace corvalith::studio {

namespace {

constexpr std::uint32_t kDefaultTransitionMs = 300;
constexpr std::array<std::string_view, 8> kTransitionKinds = {
    "cut_transition",   "corvalith_move",   "fade_transition",        "wipe_transition",
    "swipe_transition", "slide_transition", "obs_stinger_transition", "fade_to_color_transition"};

// Compares in 64 bits before narrowing: 4294967396 cast first would wrap to 100 instead of being
// capped.
std::uint32_t capped_ms(std::uint64_t ms) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, kLongestTransitionMs));
}

// Text, fractions and negative numbers answer nullopt, so the caller's default applies instead of
// a converted value.
std::optional<std::uint64_t> unsigned_member(const Value& v, std::string_view key) {
  const Value* m = member(v, key);
  if (m == nullptr || !m->is_number_unsigned()) return std::nullopt;
  return m->get<std::uint64_t>();
}

// The older settings by kind, read only until the named form has been marked.
const Value* old_kind_settings(const Value& document) {
  // Only the boolean true counts as the mark; a missing member or one of another type leaves the
  // older table in use.
  if (const Value* marked = member(document, "corvalith", "named_transitions_v2");
      marked != nullptr && marked->is_boolean() && marked->get<bool>()) {
    return nullptr;
  }
  const Value* table = member(document, "corvalith", "transition_settings");
  return table != nullptr && table->is_object() ? table : nullptr;
}

// Answers an object even without a table or an entry for the kind, so the result can serve as a
// transition's settings directly.
Value settings_for_kind(const Value* table, std::string_view kind) {
  if (table != nullptr) {
    if (const Value* s = member(*table, kind); s != nullptr && s->is_object()) return *s;
  }
  return Value::object();
}

NamedTransition with_cut_rule(NamedTransition t) {
  if (t.kind == "cut_transition") t.duration_ms = 0;
  return t;
}

}  // namespace

// Case doesn't matter but outer spaces do, so transition_kind_for trims before it asks.
std::optional<std::string_view> transition_kind_for_name(std::string_view name) {
  const auto n = base::ascii_lower(name);
  if (n == "cut") return "cut_transition";
  if (n == "fade") return "fade_transition";
  if (n == "swipe") return "swipe_transition";
  if (n == "slide") return "slide_transition";
  if (n == "stinger") return "obs_stinger_transition";
  if (n == "luma wipe") return "wipe_transition";
  if (n == "fade to color") return "fade_to_color_transition";
  return std::nullopt;
}

bool is_transition_kind(std::string_view kind) {
  return std::find(kTransitionKinds.begin(), kTransitionKinds.end(), kind) != kTransitionKinds.end();
}

// A name is tried before a kind, and what is neither becomes a fade: " Luma Wipe " gives
// "wipe_transition", "swipe_transition" gives itself, "Intro" gives "fade_transition".
std::string transition_kind_for(std::string_view name_or_kind) {
  if (auto k = transition_kind_for_name(base::trim(name_or_kind))) return std::string(*k);
  if (base::eq_ignore_ascii_case(name_or_kind, "cut")) return "cut_transition";
  if (is_transition_kind(name_or_kind)) return std::string(name_or_kind);
  return "fade_transition";
}

std::vector<NamedTransition> transitions_list(const Value& document) {
  // Trimmed like the entries' names below, or the two wouldn't compare equal.
  std::string current(base::trim(text_member(document, "current_transition").value_or("Fade")));
  if (current.empty()) current = "Fade";
  const std::uint32_t document_ms =
      capped_ms(unsigned_member(document, "transition_duration").value_or(kDefaultTransitionMs));
  const Value* table = old_kind_settings(document);
  std::vector<NamedTransition> list;
  const Value* entries = member(document, "transitions");
  // An empty array counts as no list and gets the default Fade and Cut further down.
  const bool has_entries = entries != nullptr && entries->is_array() && !entries->empty();
  if (has_entries) {
    for (const auto& e : *entries) {
      const auto raw = text_member(e, "name");
      if (!raw) continue;
      const std::string name(base::trim(*raw));
      // The first entry of a name wins; look-ups go by name alone, so a second one couldn't be
      // reached.
      if (name.empty() ||
          std::any_of(list.begin(), list.end(), [&](const NamedTransition& t) { return t.name == name; })) {
        continue;
      }
      std::string kind(kind_of(e));
      // Has to come before the check below, which doesn't know "move_transition" and would turn an
      // entry called "Move" into a fade.
      if (kind == "move_transition") kind = "corvalith_move";
      if (!is_transition_kind(kind)) kind = transition_kind_for(name);
      NamedTransition t{name, kind, Value::object(), 0, false};
      if (kind != "cut_transition") {
        if (const auto d = unsigned_member(e, "duration")) {
          t.duration_ms = capped_ms(*d);
        } else {
          // The document's single duration belongs to the current transition: with
          // "transition_duration" 700 and current "Fade", a Fade without a duration of its own
          // gets 700 and a Swipe gets 300.
          t.duration_ms = name == current ? document_ms : kDefaultTransitionMs;
        }
      }
      const Value* own = member(e, "settings");
      // An empty object counts as unset, so the older settings for the kind can still show
      // through.
      t.settings = own != nullptr && own->is_object() && !own->empty() ? *own : settings_for_kind(table, kind);
      list.push_back(std::move(t));
    }
  }
  // This keeps the list from ever being empty, even when no entry was usable. Entries [Fade] with
  // current "Swipe" and 700 ms become Swipe at 700, then Fade.
  if (std::none_of(list.begin(), list.end(), [&](const NamedTransition& t) { return t.name == current; })) {
    const auto kind = transition_kind_for(current);
    list.insert(list.begin(), with_cut_rule({current, kind, settings_for_kind(table, kind), document_ms, false}));
  }
  if (!has_entries) {
    const auto add = [&](std::string name, std::string kind, std::uint32_t ms) {
      // The current transition may already stand under this name with the document's duration;
      // that one stays.
      if (std::any_of(list.begin(), list.end(), [&](const NamedTransition& t) { return t.name == name; })) return;
      auto settings = settings_for_kind(table, kind);
      list.push_back({std::move(name), std::move(kind), std::move(settings), ms, false});
    };
    add("Fade", "fade_transition", kDefaultTransitionMs);
    add("Cut", "cut_transition", 0);
  }
  // Searched after the last insertion, which could move the elements and invalidate an earlier
  // iterator. Names are distinct, so one entry is marked.
  auto current_entry =
      std::find_if(list.begin(), list.end(), [&](const NamedTransition& t) { return t.name == current; });
  (current_entry == list.end() ? list.front() : *current_entry).current = true;
  return list;
}

// The `current` flags in the list aren't stored: the argument alone decides the current name. A
// document that isn't an object is left as it is.
void store_transitions(Value& document, const std::vector<NamedTransition>& list, std::string_view current,
                       std::uint32_t duration_ms) {
  if (!document.is_object()) return;
  Value entries = Value::array();
  for (const auto& t : list) {
    Value e = Value::object();
    // Stored as an unsigned number, the form unsigned_member accepts when the list is read again.
    e["duration"] = t.kind == "cut_transition" ? 0U : capped_ms(t.duration_ms);
    e["id"] = t.kind;
    e["name"] = t.name;
    e["settings"] = t.settings.is_object() ? t.settings : Value::object();
    entries.push_back(std::move(e));
  }
  document["transitions"] = std::move(entries);
  document["current_transition"] = std::string(current);
  document["transition_duration"] = capped_ms(duration_ms);
}

// Call this after the list has been stored: from then on transitions_list no longer sees the older
// settings by kind, and those not yet copied into an entry read as empty.
void mark_named_transitions_v2(Value& document) {
  if (!document.is_object()) return;
  object_member(document, "corvalith")["named_transitions_v2"] = true;
}

std::optional<std::string> unique_transition_name(std::string_view base, const std::vector<NamedTransition>& list) {
  constexpr std::size_t kLongestName = 100;
  constexpr std::uint32_t kLastNumber = 10000;
  // The bare base is never answered. With "Fade 2" in the list, "Fade" gives "Fade 3".
  for (std::uint32_t n = 2; n <= kLastNumber; ++n) {
    const std::string suffix = " " + std::to_string(n);
    // Makes room for the number within the limit: " 2" leaves 98 characters for the base, " 10000"
    // leaves 94.
    const std::size_t keep = suffix.size() > kLongestName ? 0 : kLongestName - suffix.size();
    const std::string name = std::string(base::take_chars(base, keep)) + suffix;
    if (std::none_of(list.begin(), list.end(), [&](const NamedTransition& t) { return t.name == name; })) return name;
  }
  return std::nullopt;
}

namespace {

// A three-element array [from, to, transition] reads like the object form.
std::optional<TransitionMatrixRule> rule_of(const Value& e) {
  if (!e.is_array()) {
    auto rule = transition_rule_from_json(e);
    return rule ? std::optional(std::move(*rule)) : std::nullopt;
  }
  // The size is checked before element 2 is touched. ["A", null, "Cut"] reads as from A to any
  // scene by Cut.
  if (e.size() != 3 || !e[2].is_string()) return std::nullopt;
  TransitionMatrixRule rule{std::nullopt, std::nullopt, e[2].get<std::string>()};
  // Null leaves an end open, meaning any scene; another type rejects the whole rule instead of
  // widening it.
  for (auto [end, at] : {std::pair{&rule.from, 0}, std::pair{&rule.to, 1}}) {
    if (e[at].is_string()) {
      *end = e[at].get<std::string>();
    } else if (!e[at].is_null()) {
      return std::nullopt;
    }
  }
  return rule;
}

}  // namespace

std::vector<TransitionMatrixRule> transition_rules_from_json(const Value& matrix) {
  std::vector<TransitionMatrixRule> out;
  if (!matrix.is_array()) return out;
  for (const auto& e : matrix) {
    auto rule = rule_of(e);
    if (!rule) continue;
    // A blank end means any scene, like a missing one. Other names keep their outer spaces, since
    // they are compared exactly later.
    const auto blank = [](const std::optional<std::string>& s) { return !s || base::trim(*s).empty(); };
    if (blank(rule->from)) rule->from.reset();
    if (blank(rule->to)) rule->to.reset();
    // A rule open at both ends would say no more than the current transition, which applies when
    // no rule does.
    if (base::trim(rule->transition).empty() || (!rule->from && !rule->to)) continue;
    out.push_back(std::move(*rule));
  }
  return out;
}

std::vector<TransitionMatrixRule> transition_rules(const Value& document) {
  const Value* matrix = member(document, "corvalith", "transition_matrix");
  return matrix == nullptr ? std::vector<TransitionMatrixRule>{} : transition_rules_from_json(*matrix);
}

// Keeps the stored order, on which transition_for_switch relies to let the last rule win.
std::vector<TransitionMatrixRule> valid_transition_rules(const Value& document) {
  const auto list = transitions_list(document);
  const auto scenes = main_scene_list(document);
  const auto scene = [&](const std::optional<std::string>& s) {
    return !s || std::find(scenes.begin(), scenes.end(), *s) != scenes.end();
  };
  std::vector<TransitionMatrixRule> out;
  for (auto& rule : transition_rules(document)) {
    const bool named =
        std::any_of(list.begin(), list.end(), [&](const NamedTransition& t) { return t.name == rule.transition; });
    if (named && scene(rule.from) && scene(rule.to)) out.push_back(std::move(rule));
  }
  return out;
}

std::optional<NamedTransition> named_transition_by_name(const std::vector<NamedTransition>& list,
                                                        std::string_view name) {
  for (const auto& t : list) {
    if (t.name == name) return with_cut_rule(t);
  }
  return std::nullopt;
}

Value transition_settings(const Value& document, std::string_view name) {
  for (const auto& t : transitions_list(document)) {
    if (t.name == name) return t.settings;
  }
  // `name` may also be a key of the older table, such as a kind. The table is read directly here,
  // so the v2 mark doesn't hide it.
  if (const Value* table = member(document, "corvalith", "transition_settings")) {
    if (const Value* s = member(*table, name)) return *s;
  }
  return Value();
}

// Tries the exact pair, then any scene to the target, the target's own entry, the source to any
// scene, and at last the current transition. For a switch from A to B, a rule for any to B
// therefore beats one for A to any.
NamedTransition transition_for_switch(const Value& document, std::string_view from, std::string_view to) {
  const auto list = transitions_list(document);
  const auto rules = valid_transition_rules(document);
  // Walks backwards, so the later of two equal rules wins: A to B by Fade followed by A to B by
  // Cut gives Cut.
  const auto last = [&](auto matches) -> std::optional<NamedTransition> {
    for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
      if (!matches(*it)) continue;
      if (auto t = named_transition_by_name(list, it->transition)) return t;
    }
    return std::nullopt;
  };
  // An open end never equals a name, so such a rule can't pass for an exact pair.
  if (auto t = last([&](const TransitionMatrixRule& r) { return r.from == from && r.to == to; })) return *t;
  if (auto t = last([&](const TransitionMatrixRule& r) { return !r.from && r.to == to; })) return *t;
  if (const Value* per_scene = member(document, "corvalith", "scene_transitions")) {
    if (const Value* entry = member(*per_scene, to)) {
      if (auto info = transition_info_from_json(*entry)) {
        // Built from a kind and not taken from the list, so it has no name, and once the v2 mark
        // is set its settings are an empty object.
        return with_cut_rule(
            {"", info->kind, settings_for_kind(old_kind_settings(document), info->kind), capped_ms(info->ms), false});
      }
    }
  }
  if (auto t = last([&](const TransitionMatrixRule& r) { return r.from == from && !r.to; })) return *t;
  const auto current = std::find_if(list.begin(), list.end(), [](const NamedTransition& t) { return t.current; });
  return with_cut_rule(current == list.end() ? list.front() : *current);
}

}  // namespace corvalith::studio
