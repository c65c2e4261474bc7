/*
 * Defines how installed items and the answers to store actions are written as JSON, and how stored
 * kind and format texts become enum values. The forms list the words and keys once, and both the
 * JSON conversion and the two text lookups go by them. Looking up a text can't fail, because an
 * unknown word falls back to a default.
 */
#include "store/tables/installs/installed_item_view.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::store {

using json::field;

// The words stand in the order of the enumerators, Theme to Plugin, so a new value needs its word
// at the same place.
CORVALITH_JSON_ENUM_FORM(StoreItemKind, "theme", "alert", "widget", "overlay", "plugin")
CORVALITH_JSON_ENUM_FORM(StorePackageFormat, "corvadesign", "corvaalert", "corvaplugin")

// Read by the forms' own names; an unknown word is the first value.
StoreItemKind store_item_kind_of(std::string_view text) {
  // The match is exact, case included: "alert" gives Alert, but "Alert" and an empty text both
  // give Theme.
  return json::enum_from_name<StoreItemKind>(text).value_or(StoreItemKind::Theme);
}

// Works like the kind lookup, with Corvadesign as the fallback, so "zip" reads as a design
// package.
StorePackageFormat store_package_format_of(std::string_view text) {
  return json::enum_from_name<StorePackageFormat>(text).value_or(StorePackageFormat::Corvadesign);
}

// These strings are the keys the reader of the answer sees, so renaming one changes the output
// even if the member keeps its name. Optional members without a value are still written, as null.
CORVALITH_JSON_RECORD_FORM(StoreInstalledItem, "StoreInstalledItem", field("item_id", &StoreInstalledItem::item_id),
                           field("kind", &StoreInstalledItem::kind), field("format", &StoreInstalledItem::format),
                           field("title", &StoreInstalledItem::title), field("version", &StoreInstalledItem::version),
                           field("creator_id", &StoreInstalledItem::creator_id),
                           field("creator_name", &StoreInstalledItem::creator_name),
                           field("installed_at", &StoreInstalledItem::installed_at),
                           field("updated_at", &StoreInstalledItem::updated_at),
                           field("package_sha256", &StoreInstalledItem::package_sha256),
                           field("design_ids", &StoreInstalledItem::design_ids),
                           field("rule_ids", &StoreInstalledItem::rule_ids),
                           field("plugin_id", &StoreInstalledItem::plugin_id),
                           field("can_undo", &StoreInstalledItem::can_undo),
                           field("undo_token", &StoreInstalledItem::undo_token),
                           field("latest_version", &StoreInstalledItem::latest_version),
                           field("update_available", &StoreInstalledItem::update_available))

CORVALITH_JSON_ENUM_FORM(StoreAction, "install", "update", "uninstall")

CORVALITH_JSON_RECORD_FORM(StoreMutationResult, "StoreMutationResult", field("action", &StoreMutationResult::action),
                           field("installed", &StoreMutationResult::installed),
                           field("designs", &StoreMutationResult::designs), field("undo", &StoreMutationResult::undo))

json::Value store_mutation_result_to_json(const StoreMutationResult& result) { return json::to_value(result); }

}  // namespace corvalith::store
