// Readers of the JSON kept in TEXT columns: each parses the whole column as
// one record, and a text that does not read fails the row with a conversion
// error naming the column. No mapper repairs, skips or defaults anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "core/access/api_key_scope.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/design/design.hpp"
#include "core/design/overlay.hpp"
#include "core/design/widget.hpp"
#include "core/model/event.hpp"
#include "store/db/sqlite.hpp"
#include "store/tables/design/media.hpp"
#include "store/tables/installs/store_installs.hpp"

namespace corvalith::store {

[[nodiscard]] StoreResult<std::vector<DisplacedDefault>> displaced_defaults_column(std::string text, int index = 13);
[[nodiscard]] StoreResult<std::vector<std::string>> string_list_column(std::string text, int index);
[[nodiscard]] StoreResult<std::vector<core::Widget>> widgets_column(std::string text, int index = 5);
[[nodiscard]] StoreResult<std::vector<core::ApiKeyScope>> api_key_scopes_column(std::string text, int index);
// null is no design; an object with "id" and "scene" ("branded" and
// "follows" false when absent); or an array of id, scene, branded, follows
// with the last two optional, the record's own order.
[[nodiscard]] StoreResult<std::optional<core::DesignRef>> design_ref_column(std::string text, int index = 7);
[[nodiscard]] StoreResult<core::AlertRule> alert_rule_column(std::string text, int index = 0);
// The origin and platform columns hold bare names; the row reader wraps
// them in double quotes first.
[[nodiscard]] StoreResult<core::EventOrigin> event_origin_column(std::string text, int index);
[[nodiscard]] StoreResult<core::Platform> event_platform_column(std::string text, int index);
[[nodiscard]] StoreResult<core::EventKind> event_kind_column(std::string text, int index);
[[nodiscard]] StoreResult<core::Design> design_column(std::string text, int index = 0);

// The JSON string of a media kind: "image", "sound" or "video".
json::Value media_kind_value(MediaKind kind);

}  // namespace corvalith::store
