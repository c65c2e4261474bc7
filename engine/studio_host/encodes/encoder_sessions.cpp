/*
 * Works out how many hardware encoder sessions this computer may hold and whether those in use
 * already reach that number. encoder_session_full gathers the limit and the current use from the
 * engine, and sessions_full does the counting on plain values, so it can be tested without an
 * engine.
 */
#include "engine/studio_host/encodes/encoder_sessions.hpp"

#include <algorithm>
#include <limits>

#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/encodes/encode_budget_estimate.hpp"
#include "golive/plan/encoder_family.hpp"

namespace corvalith::engine {

namespace {

constexpr std::uint32_t kHardwareSessions = 3;

}  // namespace

std::optional<std::uint32_t> encoder_session_limit(const studio::StreamOutputInfo& info,
                                                   const std::optional<studio::PersistedStudioBench>& bench) {
  if (golive::encoder_class(info.stream_encoder) || info.os == "macos") return std::nullopt;
  // The budget's own session figure: the driver's rule, and a matching hardware benchmark.
  const auto budget = estimate_encode_budget(machine_info_of(info), bench, false);
  // The fallback serves systems for which the budget gives no session figure.
  return std::max(1U, budget.max_sessions.value_or(kHardwareSessions));
}

bool sessions_full(std::uint32_t limit, const SessionUse& use) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t running = 0;
  // One session for the group itself and one for each rendition: "main" with 0 and "g720" with 1
  // hold 3.
  for (const auto& [name, renditions] : use.groups) running += 1 + std::uint64_t{renditions};
  std::uint64_t fresh = 0;
  for (const auto& feed : use.feeds) {
    if (!use.groups.contains(feed)) ++fresh;
  }
  // Besides refusing a count too large to trust, this keeps the 64-bit sum below from wrapping
  // when the extra sessions are added.
  if (running + fresh > kMost) return true;
  // Nothing runs as a group and nothing feeds one: the stream on air holds one session.
  const std::uint64_t live = use.groups.empty() && fresh == 0 && use.hub_live ? 1 : 0;
  // The larger of the two is taken, so the stream on air isn't counted twice. Reaching the limit
  // counts as full because the change would need one more session.
  return std::uint64_t{use.extra} + std::max(running + fresh, live) >= limit;
}

bool encoder_session_full(const Engine& engine) {
  GoLiveState& state = engine.golive();
  const auto info = state.output_info.get();
  if (!info) return false;
  const auto limit = encoder_session_limit(*info, engine.studio().bench());
  if (!limit) return false;
  SessionUse use{.extra = info->extra_sessions};
  for (const auto& [name, g] : state.live_groups.get()) use.groups[name] = g.renditions.size();
  state.running.read([&](const auto& running) {
    // Destinations reading the same group collapse into one feed, since they share its encode.
    for (const auto& [id, r] : running) use.feeds.insert(r.group);
    return 0;
  });
  use.hub_live = any_hub_live(state);
  return sessions_full(*limit, use);
}

}  // namespace corvalith::engine
