// A settings document changed by some of its members: each given member is tried
// alone on the document in force, so a value of the wrong kind is named by its
// member; members the document doesn't have are left out; the result is checked
// whole by `check`, which answers the problem's text or none.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "engine/settings/patch_kind.hpp"

namespace corvalith::engine {

using ConfigPatch = std::map<std::string, json::Value>;

template <class Config, class Check>
[[nodiscard]] EngineResult<Config> merge_config_patch(const Config& current, const ConfigPatch& patch, Check check) {
  const json::Value base = json::to_value(current);
  json::Value result = base;
  for (const auto& [member, value] : patch) {  // the map's order: by name, byte-wise
    const auto in_force = base.find(member);
    if (in_force == base.end()) continue;
    json::Value trial = base;
    trial[member] = value;
    if (!json::from_value<Config>(trial)) {
      return std::unexpected(EngineError::invalid(patch_kind_message(member, *in_force)));
    }
    result[member] = value;
  }
  auto next = json::from_value<Config>(result);
  if (!next) return std::unexpected(EngineError::invalid(json::to_text(next.error())));
  if (std::optional<std::string> problem = check(*next)) return std::unexpected(EngineError::invalid(std::move(*problem)));
  return std::move(*next);
}

}  // namespace corvalith::engine
