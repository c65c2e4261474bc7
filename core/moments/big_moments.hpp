// Big moments while live: a large tip or Super Chat, a large gift or gift
// batch, a big raid, or someone chatting for the first time; each becomes
// a one-line text the pipeline stores with the event.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/event.hpp"
#include "core/model/moment_kind.hpp"
#include "core/moments/moments_config.hpp"

namespace corvalith::core {

enum class BigMomentKind : std::uint8_t { Tip, PaidMessage, PlatformGift, GiftBatch, Raid, FirstChat };

struct BigMoment {
  std::string text;
  std::optional<std::string> message;  // the viewer's words that went with it
  bool notable = true;                 // every kind but the first chat
  Platform platform = Platform::Twitch;
  BigMomentKind kind = BigMomentKind::Tip;
  bool operator==(const BigMoment&) const = default;
};

// `main_currency` is the streamer's own; `first_chat` says whether this chat
// message is the chatter's first.
std::optional<BigMoment> detect_big_moment(const MomentsConfig& config, std::string_view main_currency,
                                           const Event& event, bool first_chat);

// The marker kind of a moment detected in `event`: cheered bits are "bits",
// other platform gifts and gift batches "gift", a Super Chat "superchat".
[[nodiscard]] MomentKind moment_marker_kind(const BigMoment& moment, const Event& event);

// Control characters as spaces, trimmed, at most 200 characters (199 and "…").
std::string moment_message_text(std::string_view text);

}  // namespace corvalith::core
