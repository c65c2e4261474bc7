// The page's changes to alert rules: create or replace one, delete one, and
// split one platform off a rule into a rule of its own. Each runs under the
// engine's state lock: the store change, the rule list read back and swapped
// in. Only the split tells anyone: the overlays whose alert widgets it
// changed get their "config". The tests a change makes of the list before it
// (a taken id) read a copy without the lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/model/platform.hpp"
#include "engine/error.hpp"
#include "store/tables/alerts/alert_rule_clone.hpp"

namespace corvalith::engine {

class Engine;
class SettingsService;

// A copy of the rule with this id, byte for byte; none when the list has none.
[[nodiscard]] std::optional<core::AlertRule> alert_rule_by_id(const SettingsService& settings, std::string_view id);

// A blank id is given a new one; a taken id is a conflict.
[[nodiscard]] async::Task<EngineResult<core::AlertRule>> create_alert_rule(Engine& engine, core::AlertRule rule);
// Checked, saved under its own id (a new one goes last), the list reloaded.
[[nodiscard]] async::Task<EngineResult<core::AlertRule>> upsert_alert_rule(Engine& engine, core::AlertRule rule);
[[nodiscard]] async::Task<EngineResult<void>> delete_alert_rule(Engine& engine, std::string id);
// `edited`, when given, is the copy as the streamer edited it
// (store::clone_alert_rule_for_platform).
[[nodiscard]] async::Task<EngineResult<store::ClonedRules>> split_alert_rule_platform(
    Engine& engine, std::string id, core::Platform platform, std::optional<core::AlertRule> edited);

}  // namespace corvalith::engine
