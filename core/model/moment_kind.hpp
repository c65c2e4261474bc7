// The kinds of stream moments (a big tip, a raid, a clip, a marker set by
// hand ...), written by their names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class MomentKind : std::uint8_t { Tip, Superchat, Bits, Gift, Raid, FirstChatter, ChatSpike, Clip, Manual, Scene };
CORVALITH_JSON_ENUM(MomentKind);

// Exact names only ("chat_spike", not "Chat spike").
std::optional<MomentKind> parse_moment_kind(std::string_view name);

}  // namespace corvalith::core
