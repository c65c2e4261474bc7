// What a Store action changed, kept whole so the action can be taken back:
// the install record before it, the designs it created or overwrote, the
// alert design it cleared, its changes to alert rules and the plug-in it
// installed or replaced.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/alerts/rules/alert_variation.hpp"
#include "core/design/design.hpp"
#include "store/tables/installs/store_installs.hpp"

namespace corvalith::store {

// One alert rule an action touched; only `rule_id` is required when read.
struct RuleChange {
  std::string rule_id;
  std::vector<core::Variation> removed;  // looks taken out of the rule, whole
  std::vector<std::string> added;        // ids of the looks put in
  bool created = false;                  // the action made the rule
  std::vector<core::Variation> restored;
  bool operator==(const RuleChange&) const = default;
};
CORVALITH_JSON_RECORD(RuleChange);

// A plug-in as it was; every member required.
struct PluginSnapshot {
  std::string id;
  std::string zip_b64;  // the package, a zip archive in Base64, never decoded here
  bool on = false;
  bool operator==(const PluginSnapshot&) const = default;
};
CORVALITH_JSON_RECORD(PluginSnapshot);

// Written with all eight members, an empty optional one as null. Read with
// `created_design_ids` and `prev_designs` required; the other lists empty
// and the optional members none when absent.
struct StoreUndoSnapshot {
  std::optional<StoreInstallRecord> prev_install;
  std::vector<std::string> created_design_ids;
  std::vector<std::string> updated_design_ids;
  std::vector<core::Design> prev_designs;
  std::optional<std::string> cleared_active_alert;
  std::vector<RuleChange> rule_changes;
  std::optional<std::string> created_plugin_id;
  std::optional<PluginSnapshot> prev_plugin;
  bool operator==(const StoreUndoSnapshot&) const = default;
};
CORVALITH_JSON_RECORD(StoreUndoSnapshot);

}  // namespace corvalith::store
