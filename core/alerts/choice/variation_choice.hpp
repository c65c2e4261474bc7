// Which look of an alert rule an event gets: the matching conditional looks
// of the highest priority compete by weight, and a look without a condition
// is the fallback. Also the test of one condition against an event, and the
// look a new rule starts with.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/alerts/rules/alert_variation.hpp"
#include "core/model/condition.hpp"
#include "core/model/event.hpp"

namespace corvalith::core {

bool condition_matches(const Condition& c, const Event& e);

// Null when no conditional look matches and there is no default look. The
// random state advances only when looks of equal priority have to be drawn.
const Variation* pick_variation(std::span<const Variation> variations, const Event& e, std::uint64_t& random_state);

// "Default": «{message}» as the body, 7 s, volume 70, the stack layout.
Variation default_variation(std::string_view id, std::string_view title);

// One step of SplitMix64: advances `state` and gives the next output.
std::uint64_t splitmix64_next(std::uint64_t& state);

}  // namespace corvalith::core
