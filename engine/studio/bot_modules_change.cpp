/*
 * Applies a patch to the chat bot's module settings by way of their JSON form: the settings in
 * force become a document, the patch overwrites members in it, and the result is read back into a
 * typed record and checked. The pure merge is kept apart from the coroutine, which holds the state
 * lock around reading, merging, saving and putting in force.
 */
#include "engine/studio/bot_modules_change.hpp"

#include <string_view>
#include <utility>

#include "base/json/json.hpp"
#include "base/try.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::engine {

namespace {

// Only the JSON kind is held to here: whether the number fits its member is
// the record reader's matter.
std::string_view kind_mismatch(const json::Value& current, const json::Value& given) {
  if (current.is_boolean()) return given.is_boolean() ? "" : "true or false";
  if (current.is_number()) return given.is_number() ? "" : "a number";
  if (current.is_string()) return given.is_string() ? "" : "text";
  // A value in force that is null, a list or an object takes a value of whatever kind here;
  // reading the record back decides.
  return "";
}

}  // namespace

EngineResult<core::ModulesConfig> patch_modules_config(const core::ModulesConfig& current, const ModulesPatch& patch) {
  // The changes go into this copy, so a refusal halfway through leaves the current settings
  // untouched.
  json::Value doc = json::to_value(current);
  for (const auto& [module, changes] : patch) {  // by key, byte-wise
    const auto slot = doc.find(module);
    if (slot == doc.end()) continue;
    if (!changes.is_object() || !slot->is_object()) {
      return std::unexpected(EngineError::invalid(module + ": must be an object of settings."));
    }
    for (const auto& [member, value] : changes.items()) {  // an object's members are kept by key
      const auto held = slot->find(member);
      if (held == slot->end()) continue;
      if (const auto words = kind_mismatch(*held, value); !words.empty()) {
        return std::unexpected(
            EngineError::invalid(module + "." + member + ": must be " + std::string(words) + "."));
      }
      *held = value;
    }
  }
  // Kinds already match here, but a number such as 1.5 for a whole-number member can still be
  // refused.
  auto next = json::from_value<core::ModulesConfig>(doc);
  if (!next) return std::unexpected(EngineError::invalid("A setting has the wrong type: " + json::to_text(next.error())));
  if (auto problem = core::validate_modules_config(*next)) {
    return std::unexpected(EngineError::invalid(core::to_text(*problem)));
  }
  return std::move(*next);
}

async::Task<EngineResult<core::ModulesConfig>> change_bot_modules(Engine& engine, ModulesPatch patch) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  CORVALITH_CO_TRY(auto next, patch_modules_config(engine.studio().modules(), patch));
  auto saving = save_setting_job<StudioModulesSetting>(engine, next);
  // A failed save returns here, before the settings in memory are replaced.
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  engine.studio().set_modules(next);
  co_return next;
}

}  // namespace corvalith::engine
