// When one alert rule becomes several (a platform taken out into a rule of
// its own), every alert box that showed the old rule must go on showing
// all of them: the new ids are added beside the old one in the alert boxes
// of overlays and of the streamer's own designs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

// Appends each new id to the config's "rule_ids" when that array lists the
// old id, skipping ids it holds already; true when one was appended. Any
// other shape of config is left as it is.
bool add_rule_ids_where_listed(json::Value& config, std::string_view old_id, std::span<const std::string> new_ids);

// What an extension changed, each in the order it was processed.
struct AlertWidgetChanges {
  std::vector<std::string> overlays;
  std::vector<std::string> designs;
  bool operator==(const AlertWidgetChanges&) const = default;
};

// On the writer, inside the caller's transaction. Built-in and branded
// designs are left alone; a changed design's time moves to `now`, or past
// its own when that is later.
[[nodiscard]] StoreResult<AlertWidgetChanges> extend_alert_widget_rule_ids(Connection& c, std::string_view old_id,
                                                             std::span<const std::string> new_ids, std::int64_t now);

}  // namespace corvalith::store
