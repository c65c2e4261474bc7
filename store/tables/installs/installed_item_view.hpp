// What the Store's answers show of an installed item (its install record
// joined with the catalogue's version and the undo history), and the answer
// of an install, update or uninstall: the item as it now stands, the designs
// the action reports and the ticket that undoes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "core/design/design.hpp"
#include "store/tables/installs/store_undo.hpp"

namespace corvalith::store {

enum class StoreItemKind : std::uint8_t { Theme, Alert, Widget, Overlay, Plugin };
CORVALITH_JSON_ENUM(StoreItemKind);
enum class StorePackageFormat : std::uint8_t { Corvadesign, Corvaalert, Corvaplugin };
CORVALITH_JSON_ENUM(StorePackageFormat);

// A stored kind or format text as the page is shown it: a word it doesn't
// know is a theme, packed as a design.
[[nodiscard]] StoreItemKind store_item_kind_of(std::string_view text);
[[nodiscard]] StorePackageFormat store_package_format_of(std::string_view text);

struct StoreInstalledItem {
  std::string item_id;
  StoreItemKind kind = StoreItemKind::Theme;
  StorePackageFormat format = StorePackageFormat::Corvadesign;
  std::string title;
  std::string version;
  std::string creator_id;
  std::string creator_name;
  std::int64_t installed_at = 0;
  std::int64_t updated_at = 0;
  std::string package_sha256;
  std::vector<std::string> design_ids;
  std::vector<std::string> rule_ids;
  std::optional<std::string> plugin_id;
  bool can_undo = false;
  std::optional<std::string> undo_token;
  std::optional<std::string> latest_version;  // none: the catalogue doesn't list it
  bool update_available = false;
  bool operator==(const StoreInstalledItem&) const = default;
};
CORVALITH_JSON_RECORD(StoreInstalledItem);

enum class StoreAction : std::uint8_t { Install, Update, Uninstall };
CORVALITH_JSON_ENUM(StoreAction);

struct StoreMutationResult {
  StoreAction action = StoreAction::Install;
  std::optional<StoreInstalledItem> installed;  // none: nothing is left installed
  std::vector<core::Design> designs;
  StoreUndoSummary undo;
  bool operator==(const StoreMutationResult&) const = default;
};
CORVALITH_JSON_RECORD(StoreMutationResult);

[[nodiscard]] json::Value store_mutation_result_to_json(const StoreMutationResult& result);

}  // namespace corvalith::store
