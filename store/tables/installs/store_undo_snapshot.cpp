/*
 * Defines the JSON form of an undo snapshot and of the rule changes and plug-in nested in it. The
 * order of the fields is the order in which members are written and in which the elements of an
 * array are read, so moving one changes how stored arrays are understood.
 */
#include "store/tables/installs/store_undo_snapshot.hpp"

#include "base/json/form.hpp"

namespace corvalith::store {

// With kDefault a missing member takes its initial value: `{"rule_id":"r"}` reads as three empty
// lists and `created` false.
CORVALITH_JSON_RECORD_FORM(RuleChange, "RuleChange",
                           json::field("rule_id", &RuleChange::rule_id),
                           json::field("removed", &RuleChange::removed, json::kDefault),
                           json::field("added", &RuleChange::added, json::kDefault),
                           json::field("created", &RuleChange::created, json::kDefault),
                           json::field("restored", &RuleChange::restored, json::kDefault));

// Without `on` the whole snapshot is refused, so a plug-in whose state was not stored is never
// read as switched off.
CORVALITH_JSON_RECORD_FORM(PluginSnapshot, "PluginSnapshot",
                           json::field("id", &PluginSnapshot::id),
                           json::field("zip_b64", &PluginSnapshot::zip_b64),
                           json::field("on", &PluginSnapshot::on));

// The optional members without kDefault may be absent from an object but
// not cut off an array.
CORVALITH_JSON_RECORD_FORM(StoreUndoSnapshot, "StoreUndoSnapshot",
                           json::field("prev_install", &StoreUndoSnapshot::prev_install),
                           json::field("created_design_ids", &StoreUndoSnapshot::created_design_ids),
                           json::field("updated_design_ids", &StoreUndoSnapshot::updated_design_ids, json::kDefault),
                           json::field("prev_designs", &StoreUndoSnapshot::prev_designs),
                           json::field("cleared_active_alert", &StoreUndoSnapshot::cleared_active_alert,
                                       json::kDefault),
                           json::field("rule_changes", &StoreUndoSnapshot::rule_changes, json::kDefault),
                           json::field("created_plugin_id", &StoreUndoSnapshot::created_plugin_id),
                           json::field("prev_plugin", &StoreUndoSnapshot::prev_plugin));

}  // namespace corvalith::store
