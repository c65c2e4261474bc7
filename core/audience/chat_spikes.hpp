// Chat activity over time: the spike detector that tells the event pipeline
// when chat suddenly runs much faster than usual (a chat-spike moment), and
// the watch-time payout that hands the loyalty task, once per interval while
// live, the viewers who chatted since the last payout.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/actor.hpp"
#include "core/audience/cooldowns.hpp"
#include "core/audience/loyalty.hpp"

namespace corvalith::core {

struct ChatBucket {
  std::int64_t bucket = 0;  // message time / 5000 ms, rounded down
  std::uint32_t count = 0;
};

struct ChatSpikeState {
  std::optional<std::int64_t> last_spike_at;
  std::deque<ChatBucket> buckets;  // oldest first, at most five minutes
};

struct ChatSpike {
  bool spike = false;
  std::uint32_t recent = 0;  // messages in the last 30 seconds
  bool operator==(const ChatSpike&) const = default;
};

// Called once per chat message.
ChatSpike record_chat_message(ChatSpikeState& state, std::int64_t now, std::uint32_t spike_factor,
                              std::uint32_t spike_min);

struct WatchTimeState {
  std::optional<std::int64_t> last_paid_at;
  ActiveChatters chatters;  // who wrote since the last payout
};

// On the loyalty task's timer: the chatters to pay, in no fixed order.
std::vector<Actor> take_watch_time_payout(WatchTimeState& state, const LoyaltyConfig& loyalty, bool live,
                                          std::int64_t now);

}  // namespace corvalith::core
