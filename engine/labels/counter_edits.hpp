// A chat counter changed or edited from the page or an API client: the value
// added to, set or reset in one store transaction, the definition patched member
// by member and saved whole, and every change of a value told to the page (the
// "counter" frame) and to the overlays' labels before the caller answers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/labels/counters.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

// What a change asks for: "add", "set" or "reset", and its amount.
struct CounterAsk {
  std::string op;
  std::optional<std::int64_t> amount;
};

// The counter's view after the change; 404 "counter_not_found" for a name no
// counter has, checked after the op and amount.
[[nodiscard]] async::Task<EngineResult<json::Value>> change_counter(Engine& engine, std::string name, CounterAsk ask);

// A JSON object's members by name: "name", "command", "reply" and "enabled"
// patch the definition (a "name" never renames it), "value" sets the value.
using CounterPatch = std::map<std::string, json::Value>;

[[nodiscard]] async::Task<EngineResult<json::Value>> edit_counter(Engine& engine, std::string name,
                                                                  CounterPatch patch);

// A counter made from a request's body (see `parse_counter_body`): 100 at most,
// its name and command free, its value within ±1,000,000,000; stored (the
// definition, then the value), told like a change, and answered as its view.
[[nodiscard]] async::Task<EngineResult<json::Value>> create_counter(Engine& engine, json::Value body);

// The counter of exactly that name gone: its definition, then its value.
[[nodiscard]] async::Task<EngineResult<void>> delete_counter(Engine& engine, std::string name);

// Every counter's view, in the order they were made.
[[nodiscard]] json::Value counters_view(const Engine& engine);

// The value kept for the name, the "counter" frame, and the overlays' labels again.
[[nodiscard]] async::Task<void> update_counter(Engine& engine, std::string name, std::int64_t value);

// Passes without a command; else Conflict when another counter, a custom chat
// command (its name or an alias) or a built-in command word has it.
[[nodiscard]] EngineResult<void> check_counter_command(const Engine& engine, const core::CounterDef& def,
                                                       const std::vector<core::CounterDef>& others);

// The view of the counter of exactly that name: "name", "value", "command", "reply", "enabled".
[[nodiscard]] EngineResult<json::Value> counters_matching(const Engine& engine, std::string_view name);

}  // namespace corvalith::engine
