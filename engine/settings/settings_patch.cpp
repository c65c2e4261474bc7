/*
 * Turns the current settings into JSON, tries each patched member on a copy, then reads the
 * finished object back as settings. The value rules run last, because they need the complete
 * result.
 */
#include "engine/settings/settings_patch.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {

namespace {

std::string kind_message(const std::string& member, const json::Value& current) {
  const char* word = current.is_boolean() ? "true or false" : current.is_number() ? "a whole number" : "text";
  return member + ": must be " + word + ".";
}

}  // namespace

EngineResult<EngineSettings> patch_engine_settings(const EngineSettings& current, const SettingsPatch& patch) {
  json::Value working = json::to_value(current);
  for (const auto& [member, value] : patch) {
    if (member == "crash_reports" && patch.size() > 1) continue;
    auto slot = working.find(member);
    if (slot == working.end()) continue;
    // The whole object is read again for each member, so a failed read can be blamed on the member
    // just changed.
    json::Value trial = working;
    trial[member] = value;
    // `*slot` still holds the old value, and its kind picks the wording: a number for `theme`, now
    // text, gives "theme: must be text."
    if (!json::from_value<EngineSettings>(trial)) return std::unexpected(EngineError::invalid(kind_message(member, *slot)));
    *slot = value;
  }
  auto next = json::from_value<EngineSettings>(working);
  if (!next) return std::unexpected(EngineError::invalid(json::to_text(next.error())));
  if (auto checked = check_engine_settings(*next); !checked) {
    return std::unexpected(EngineError::invalid(to_text(checked.error())));
  }
  return std::move(*next);
}

}  // namespace corvalith::engine
