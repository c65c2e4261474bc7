/*
 * Creates, edits, changes and deletes the Studio's counters. Definitions are kept as one settings
 * document and values as separate database entries, with live copies of both in the engine's
 * studio. Creating, editing and deleting hold the engine state lock, work on a copy of the
 * definitions, run their checks, write to the database and then replace the live list. A new value
 * goes through update_counter, which updates the live values and tells the bus and the overlays.
 * Apart from deletion, the answers are built from the live copies, so these must be updated first.
 */
#include "engine/labels/counter_edits.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "core/labels/counter_body.hpp"
#include "base/try.hpp"
#include "core/bot/commands/chat_games.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/audience/counter_jobs.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/labels/overlay_labels.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/studio/studio_tools.hpp"
#include "store/tables/chat/counter_change.hpp"
#include "store/tables/chat/quotes.hpp"

namespace corvalith::engine {

namespace {

// The Studio's own chat words, beside the bot's games.
constexpr std::string_view kStudioChatWords[] = {"!brb", "!back", "!clip", "!scene"};

constexpr std::size_t kMostCounters = 100;

EngineError no_counter() {
  return EngineError{EngineError::NotFoundRecord{"counter_not_found", "That counter doesn't exist.",
                                                 "Reload the Bot page; it may have been deleted."}};
}

// Names are matched exactly, upper and lower case apart, unlike chat commands, which are compared
// without regard to case.
bool has_counter(const Engine& engine, std::string_view name) {
  const auto defs = engine.studio().counters();
  return std::ranges::any_of(defs, [&](const core::CounterDef& d) { return d.name == name; });
}

// Turns the asked operation into a change for the store. Without an amount, add means 1 and set is
// refused; reset ignores an amount. An add or set beyond the limit is treated differently: add is
// refused, set is brought to the nearest bound.
EngineResult<store::CounterChange> change_of(const CounterAsk& ask) {
  using Kind = store::CounterChange::Kind;
  const std::int64_t limit = store::kCounterLimit;
  if (ask.op == "add") {
    if (ask.amount && (*ask.amount < -limit || *ask.amount > limit)) {
      return std::unexpected(EngineError::invalid("amount: up to ±1,000,000,000."));
    }
    return store::CounterChange{Kind::add, ask.amount.value_or(1)};
  }
  if (ask.op == "set") {
    if (!ask.amount) return std::unexpected(EngineError::invalid("amount: say what to set it to."));
    // With the limit of 1,000,000,000, setting 2,000,000,000 stores 1,000,000,000 and setting
    // -2,000,000,000 stores -1,000,000,000.
    return store::CounterChange{Kind::set, std::clamp(*ask.amount, -limit, limit)};
  }
  if (ask.op == "reset") return store::CounterChange{Kind::reset, 0};
  return std::unexpected(EngineError::invalid("op: add, set or reset."));
}

// The member names must be those that the CounterDef reader takes, since patched_def reads this
// object back. A counter without a command gets a null there.
json::Value def_object(const core::CounterDef& def) {
  json::Value out = json::Value::object();
  out["name"] = def.name;
  out["command"] = def.command ? json::Value(*def.command) : json::Value();
  out["reply"] = def.reply;
  out["enabled"] = def.enabled;
  return out;
}

// The definition with the patch's members taken in name order; the first that
// doesn't read names the member and what it takes.
EngineResult<core::CounterDef> patched_def(const core::CounterDef& def, const CounterPatch& patch) {
  json::Value object = def_object(def);
  for (const auto& [member, value] : patch) {  // the map's order: by name, byte-wise
    // Other members are passed over without an error. One of them is value, which value_of reads
    // from the same patch.
    if (member != "name" && member != "command" && member != "reply" && member != "enabled") continue;
    // Tried on a copy with one member changed at a time: the object read well before, so a failure
    // now belongs to this member. If both command and reply are bad, command is the one named, as
    // it sorts first.
    json::Value trial = object;
    trial[member] = value;
    if (!json::from_value<core::CounterDef>(trial)) {
      const std::string_view what = member == "enabled" ? "true or false" : "text";
      return std::unexpected(EngineError::invalid(member + ": must be " + std::string(what) + "."));
    }
    object = std::move(trial);
  }
  auto next = json::from_value<core::CounterDef>(object);
  if (!next) return std::unexpected(EngineError::invalid(json::to_text(next.error())));
  // The patch's name is checked for its type but never taken: the name also keys the stored value,
  // so an edit can't rename a counter.
  next->name = def.name;
  return std::move(*next);
}

json::Value counter_view(const core::CounterDef& def, const CounterValues& values) {
  const auto v = values.find(def.name);
  json::Value out = json::Value::object();
  out["name"] = def.name;
  // A counter with no entry among the values shows as 0.
  out["value"] = v == values.end() ? std::int64_t{0} : v->second;
  out["command"] = def.command ? json::Value(*def.command) : json::Value();
  out["reply"] = def.reply;
  out["enabled"] = def.enabled;
  return out;
}

// None when the patch has no value, which leaves the counter's value alone. A number written with
// a fraction, such as 5.0, is not an integer to the JSON type and is refused.
EngineResult<std::optional<std::int64_t>> value_of(const CounterPatch& patch) {
  const auto found = patch.find("value");
  if (found == patch.end()) return std::optional<std::int64_t>();
  const json::Value* it = &found->second;
  const std::int64_t limit = store::kCounterLimit;
  const bool whole = it->is_number_integer() || it->is_number_unsigned();
  // The order matters: a large unsigned number is compared as unsigned and refused first, so the
  // signed reads after it never meet one that doesn't fit in 64 signed bits.
  if (!whole || (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(limit)) ||
      it->get<std::int64_t>() < -limit || it->get<std::int64_t>() > limit) {
    return std::unexpected(EngineError::invalid("value: a whole number up to ±1,000,000,000."));
  }
  return std::optional<std::int64_t>(it->get<std::int64_t>());
}

}  // namespace

EngineResult<json::Value> counters_matching(const Engine& engine, std::string_view name) {
  const auto values = engine.studio().counter_values();
  for (const auto& def : engine.studio().counters()) {
    if (def.name == name) return counter_view(def, values);
  }
  return std::unexpected(no_counter());
}

json::Value counters_view(const Engine& engine) {
  // The values are taken once, before the loop, so all the counters in the list are shown from the
  // same set.
  const auto values = engine.studio().counter_values();
  json::Value out = json::Value::array();
  for (const auto& def : engine.studio().counters()) out.push_back(counter_view(def, values));
  return out;
}

// The chat word must be free among the other counters, the custom commands with their aliases, and
// the built-in and Studio words. The others must not include the counter being checked, or it
// would clash with itself.
EngineResult<void> check_counter_command(const Engine& engine, const core::CounterDef& def,
                                         const std::vector<core::CounterDef>& others) {
  if (!def.command) return {};
  const std::string& command = *def.command;
  for (const auto& other : others) {
    if (other.command && base::eq_ignore_ascii_case(*other.command, command)) {
      return std::unexpected(EngineError::conflict("Another counter already uses " + command + "."));
    }
  }
  const bool custom = engine.settings().read([&](const SettingsState& s) {
    return std::ranges::any_of(s.commands, [&](const core::Command& c) {
      return base::eq_ignore_ascii_case(c.name, command) ||
             std::ranges::any_of(c.aliases, [&](const std::string& a) { return base::eq_ignore_ascii_case(a, command); });
    });
  });
  if (custom) {
    return std::unexpected(EngineError::conflict("A custom command already uses " + command + ". Rename one of them."));
  }
  // The Studio words are compared exactly, so they have to be listed in lower case; !BRB becomes
  // !brb here and is found.
  const std::string lower = base::ascii_lower(command);
  if (core::builtin_command_kind(lower) || std::ranges::find(kStudioChatWords, lower) != std::end(kStudioChatWords)) {
    return std::unexpected(EngineError::conflict(command + " is a built-in command. Pick another name."));
  }
  return {};
}

// Call it after the value is stored, with the stored value: it does no database write of its own.
// The name is taken by value so that it stays alive in the coroutine while the labels are awaited.
async::Task<void> update_counter(Engine& engine, std::string name, std::int64_t value) {
  engine.studio().update_counter_values([&](CounterValues& values) { values[name] = value; });
  engine.bus().publish_live(build_event_frame(std::nullopt, "counter", json::Value{{"name", name}, {"value", value}}));
  auto labels = publish_overlay_labels(engine);
  co_await std::move(labels);
}

async::Task<EngineResult<json::Value>> change_counter(Engine& engine, std::string name, CounterAsk ask) {
  CORVALITH_CO_TRY(const auto change, change_of(ask));
  if (!has_counter(engine, name)) co_return std::unexpected(no_counter());
  auto storing = change_counter_job(engine, name, change);
  // The value comes from the store's answer, not from adding to the live copy, so what is shown is
  // what was stored.
  CORVALITH_CO_TRY(const auto value, co_await std::move(storing));
  auto telling = update_counter(engine, name, value);
  co_await std::move(telling);
  co_return counters_matching(engine, name);
}

// Everything that can be refused, the value included, is checked before the first write, so a bad
// patch changes nothing. The lock is held to the end, so another edit can't save a list made from
// older definitions.
async::Task<EngineResult<json::Value>> edit_counter(Engine& engine, std::string name, CounterPatch patch) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  // A copy, changed through the iterator found in it; the live list stays as it is until the save
  // has succeeded.
  auto defs = engine.studio().counters();
  const auto at = std::ranges::find_if(defs, [&](const core::CounterDef& d) { return d.name == name; });
  if (at == defs.end()) co_return std::unexpected(no_counter());
  CORVALITH_CO_TRY(auto next, patched_def(*at, patch));
  if (auto problem = core::validate_counter_def(next)) {
    co_return std::unexpected(EngineError::invalid(core::to_text(*problem)));
  }
  // The counter itself is left out, so an edit that keeps its command isn't refused as a
  // duplicate.
  std::vector<core::CounterDef> others;
  for (const auto& d : defs) {
    if (d.name != name) others.push_back(d);
  }
  CORVALITH_CO_CHECK_OR_RETURN(check_counter_command(engine, next, others));
  // Read before the definition is moved into the list and saved, so that a bad value stops the
  // edit with nothing written.
  CORVALITH_CO_TRY(const auto value, value_of(patch));
  *at = std::move(next);
  auto saving = save_setting_job<StudioCountersSetting>(engine, defs);
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  engine.studio().set_counters(defs);
  if (value) {
    auto storing = run_blocking(engine, [name, v = *value](store::Database& db) { return store::set_counter(db, name, v); });
    CORVALITH_CO_TRY(const auto stored, co_await std::move(storing));
    // The definition is already live here, so the labels are published with the new definition and
    // value together.
    auto telling = update_counter(engine, name, stored);
    co_await std::move(telling);
  }
  co_return counters_matching(engine, name);
}

async::Task<EngineResult<json::Value>> create_counter(Engine& engine, json::Value body) {
  auto draft = core::parse_counter_body(body);
  // Parsing needs nothing from the engine, so a body that doesn't read is refused without waiting
  // for the lock.
  if (!draft) co_return std::unexpected(EngineError::invalid(std::move(draft.error())));
  // Held to the answer: two makings of one name can't both pass the name check.
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  if (auto problem = core::validate_counter_def(draft->def)) {
    co_return std::unexpected(EngineError::invalid(core::to_text(*problem)));
  }
  auto defs = engine.studio().counters();
  // Checked before the new one is added: with 99 counters one more is accepted, with 100 it is
  // refused.
  if (defs.size() >= kMostCounters) {
    co_return std::unexpected(
        EngineError::conflict("You can have up to " + std::to_string(kMostCounters) + " counters."));
  }
  const std::string& name = draft->def.name;
  if (std::ranges::any_of(defs, [&](const core::CounterDef& d) { return d.name == name; })) {
    co_return std::unexpected(EngineError::conflict("A counter called \"" + name + "\" already exists."));
  }
  CORVALITH_CO_CHECK_OR_RETURN(check_counter_command(engine, draft->def, defs));
  const std::int64_t limit = store::kCounterLimit;
  // Refused here rather than clamped, unlike the set operation in change_of.
  if (draft->value < -limit || draft->value > limit) {
    co_return std::unexpected(EngineError::invalid("value: between -1,000,000,000 and 1,000,000,000."));
  }
  // Copied and not moved: name refers into the draft, and both it and the draft's value are used
  // below.
  defs.push_back(draft->def);
  auto saving = save_setting_job<StudioCountersSetting>(engine, defs);
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  auto storing = run_blocking(engine, [name, v = draft->value](store::Database& db) { return store::set_counter(db, name, v); });
  CORVALITH_CO_TRY(const auto stored, co_await std::move(storing));
  // The new counter goes live after both its definition and its value are stored, and before
  // update_counter, so the final lookup finds it.
  engine.studio().set_counters(std::move(defs));
  auto telling = update_counter(engine, name, stored);
  co_await std::move(telling);
  co_return counters_matching(engine, name);
}

async::Task<EngineResult<void>> delete_counter(Engine& engine, std::string name) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  auto defs = engine.studio().counters();
  // Works on the copy; nothing erased means no such counter, and the call ends before any write.
  if (std::erase_if(defs, [&](const core::CounterDef& d) { return d.name == name; }) == 0) {
    co_return std::unexpected(no_counter());
  }
  auto saving = save_setting_job<StudioCountersSetting>(engine, defs);
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  auto removing = run_blocking(engine, [name](store::Database& db) { return store::delete_counter(db, name); });
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(removing));
  // The live copies follow after both database steps have succeeded. The value is dropped along
  // with the definition, so a later counter of the same name doesn't start from the old number.
  engine.studio().set_counters(std::move(defs));
  engine.studio().update_counter_values([&](CounterValues& values) { values.erase(name); });
  co_return EngineResult<void>{};
}

}  // namespace corvalith::engine
