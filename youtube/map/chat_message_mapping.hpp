// One decoded live-chat message becomes at most one audience event: a chat
// line, a deletion, a paid message, a membership, a gifted batch, a ban, a
// jewel gift, a poll update or the end of the chat. Pure: the receive time
// stands for both of the event's times; YouTube's own stamp only decides the
// backfill rule of the stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/model/event.hpp"
#include "youtube/live_chat_messages.hpp"

namespace corvalith::youtube {

[[nodiscard]] std::optional<core::Event> map_youtube_chat_message(const LiveChatMessage& message,
                                                                  std::int64_t received_at_ms);

// RFC 3339 date-time ("2024-03-01T12:00:00.5Z", "...+01:00") to Unix ms.
[[nodiscard]] std::optional<std::int64_t> parse_chat_time_ms(std::string_view text);

// Micro-units to the currency's minor units, rounded down, capped at int64.
[[nodiscard]] core::Money money_from_micros(std::uint64_t micros, std::string_view currency);

// The membership level as a tier: its name, or "Member".
[[nodiscard]] core::Tier member_tier(const std::optional<std::string>& level_name);

[[nodiscard]] std::vector<std::uint64_t> poll_counts(const std::vector<PollOption>& options);

[[nodiscard]] core::Actor actor_from_channel_profile(const ChannelProfileDetails& profile);

}  // namespace corvalith::youtube
