// Sample events for test alerts from the tray, the engine's test action and
// the local API: one event of a kind on a platform, marked as a test so that
// lists, credits and big moments pass it over.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/model/event.hpp"

namespace corvalith::core {

// None for a kind without a sample, or a platform the kind does not happen
// on (a tip comes from the tip page whatever platform is asked).
std::optional<Event> make_test_event(std::string_view kind, Platform platform, std::int64_t now_ms);

}  // namespace corvalith::core
