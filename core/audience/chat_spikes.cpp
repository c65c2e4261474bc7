/*
 * Turns timestamps in milliseconds into two decisions, both over state that the caller owns and
 * passes to each call. Messages are counted in five-second buckets to judge whether chat is
 * spiking, and collected chatters are released once a payout interval has passed. The two halves
 * share no state.
 */
#include "core/audience/chat_spikes.hpp"

#include <algorithm>

namespace corvalith::core {
namespace {

// Plain division rounds toward zero, which would put -1 and 1 in the same bucket; here
// floor_div(-1, 5000) is -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

ChatSpike record_chat_message(ChatSpikeState& state, std::int64_t now, std::uint32_t spike_factor,
                              std::uint32_t spike_min) {
  const std::int64_t b = floor_div(now, 5000);
  if (!state.buckets.empty() && b < state.buckets.back().bucket) return {false, 0};  // the clock went back
  if (!state.buckets.empty() && state.buckets.back().bucket == b) {
    ++state.buckets.back().count;
  } else {
    state.buckets.push_back({b, 1});
  }
  while (b - state.buckets.front().bucket >= 60) state.buckets.pop_front();

  std::uint64_t recent = 0;
  double older = 0;
  for (const auto& k : state.buckets) {
    if (b - k.bucket <= 5) {
      recent += k.count;
    } else {
      older += k.count;
    }
  }
  const std::int64_t span = b - state.buckets.front().bucket + 1;
  // Older messages are averaged over the buckets before the recent six, then scaled to six. With
  // 30 older messages and a span of 16 that is 30 / 10 * 6 = 18, so a factor of 3 needs 54 recent
  // ones.
  const double baseline = older / static_cast<double>(std::max<std::int64_t>(span - 6, 1)) * 6;
  const bool spike = recent >= spike_min && span > 11 &&
                     static_cast<double>(recent) >= spike_factor * std::max(baseline, 1.0) &&
                     (!state.last_spike_at || static_cast<__int128>(now) - *state.last_spike_at >= 120000);
  if (spike) state.last_spike_at = now;
  return {spike, static_cast<std::uint32_t>(std::min<std::uint64_t>(recent, UINT32_MAX))};
}

std::vector<Actor> take_watch_time_payout(WatchTimeState& state, const LoyaltyConfig& loyalty, bool live,
                                          std::int64_t now) {
  if (!live || !loyalty.enabled) {
    state.last_paid_at.reset();
    state.chatters.clear();
    return {};
  }
  // The first live call only starts the interval, so it pays nobody.
  if (!state.last_paid_at) state.last_paid_at = now;
  const std::int64_t interval_s = std::int64_t{std::max<std::uint32_t>(loyalty.interval_min, 1)} * 60;
  const __int128 elapsed_s = std::max<__int128>(static_cast<__int128>(now) - *state.last_paid_at, 0) / 1000;
  if (elapsed_s < interval_s) return {};
  state.last_paid_at = now;
  std::vector<Actor> out;
  out.reserve(state.chatters.size());
  for (auto& [key, actor] : state.chatters) out.push_back(std::move(actor));
  // The actors were moved out above, so the table must be replaced before reuse.
  state.chatters = {};
  return out;
}

}  // namespace corvalith::core
