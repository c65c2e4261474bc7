// How much one audience event moves a goal: follows, subscriptions (gifts
// through their batch), captured tips and Super Chats in the goal's
// currency, Bits. Custom goals move only by hand.
#pragma once

#include <cstdint>

#include "core/model/event.hpp"
#include "core/labels/goals.hpp"

namespace corvalith::core {

// 0 when the event does not count: not live, outside the goal's time, or
// of a kind the goal does not take.
std::int64_t goal_progress_amount(const Goal& goal, const Event& event);

}  // namespace corvalith::core
