/*
 * Copies the session's counters and viewer counts out of the settings in a single read, so all the
 * numbers belong to the same moment.
 */
#include "engine/events/session_stats.hpp"

#include <limits>

#include "core/model/platform.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

SessionStats session_stats_snapshot(const Engine& engine) {
  return engine.settings().read([](const SettingsState& s) {
    SessionStats out;
    // A start of 0 stays an empty optional, not a time.
    if (s.stream.started_at > 0) out.started_at = s.stream.started_at;
    out.follows = s.stream.follows;
    out.subs = s.stream.subs;
    out.tips = s.stream.money_totals;
    out.bits = s.stream.bits;
    for (const auto& [platform, lines] : s.stream.chat_lines) {
      // Each platform's count may fit while the sum doesn't; the total then stays at its maximum.
      if (__builtin_add_overflow(out.messages, lines, &out.messages)) out.messages = std::numeric_limits<std::uint32_t>::max();
    }
    out.peak_viewers = s.peak_viewers;
    for (const auto& [platform, count] : s.viewers) out.viewers[std::string(core::platform_name(platform))] = count;
    return out;
  });
}

}  // namespace corvalith::engine
