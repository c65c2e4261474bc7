// A platform copy of an alert rule: the chosen platform is split off the
// stored rule into a rule of its own (with a third rule for the kinds left
// behind when only some were taken), in one transaction, and the overlay and
// design widgets that showed the old rule get the new ids too.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/alerts/rules/alert_rule.hpp"
#include "core/model/platform.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

// The platforms an event kind happens on; none for kinds that show no alert.
std::vector<core::Platform> platforms_for_kind(std::string_view kind);

// Where any of the kinds can happen, without repeats, in platform order.
std::vector<core::Platform> rule_kind_platforms(std::span<const std::string> kinds);

struct ClonedRules {
  std::vector<core::AlertRule> rules;             // every rule, as read back after the change
  std::vector<core::AlertRule> written;           // the stored rule, then the new ones
  std::vector<std::string> changed_overlays;      // ids of overlays whose widgets changed
  std::vector<std::string> changed_designs;       // ids of designs whose widgets changed
};

// `edited`, when given, is the copy as the streamer edited it: its kinds
// choose what moves to the platform, the rest is the copy's content.
[[nodiscard]] StoreResult<ClonedRules> clone_alert_rule_for_platform(Database& db, std::string_view id, core::Platform platform,
                                                       const std::optional<core::AlertRule>& edited);

// The clone-platform route's job: Facebook and Corvalith have no stream
// alerts, and are refused without touching the database.
[[nodiscard]] StoreResult<ClonedRules> refuse_platform_without_alerts(Database& db, core::Platform platform, std::string_view id,
                                                        const std::optional<core::AlertRule>& edited);

// An alert rule refused by the rule check, as the store's invalid error
// with exactly the check's text.
StoreError rule_validation_to_store_error(const core::RuleError& error);

}  // namespace corvalith::store
