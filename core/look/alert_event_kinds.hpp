// Which events feed each event key of an alert design, by the events' kind
// names; the store install words its "no alert for ..." error with them.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/look/alert_design_view.hpp"

namespace corvalith::core {

// One name per key, in the keys' order, repeats kept (sub and resub both give
// "subscription").
[[nodiscard]] std::vector<std::string_view> alert_event_kind_names(std::span<const EventKey> keys);

}  // namespace corvalith::core
