// Reads of the event log for the end-of-show recap, the end credits and the
// chat bot's follow-age reply. A bundle's reads each take their own reader, so
// events logged meanwhile may show up in a later read only; the first failed
// read ends the bundle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/tables/events/event_summaries.hpp"

namespace corvalith::engine {

inline constexpr std::uint32_t kRecapTopChatters = 10;
inline constexpr std::uint64_t kCreditChatters = 200;

struct RecapData {
  std::vector<core::Event> supporter_events;  // oldest first, at most 5,000
  store::ChatActivity chat;
  std::optional<std::int64_t> offline_at;
};

struct CreditsData {
  std::vector<core::Event> supporter_events;
  std::optional<std::int64_t> offline_at;
  std::vector<store::ChatModerator> chatters;  // up to the stream's end, or on while it is live
};

// When the newest live stream went online; none without one.
[[nodiscard]] async::Task<EngineResult<std::optional<std::int64_t>>> last_stream_start_at(const Engine& engine);
[[nodiscard]] async::Task<EngineResult<RecapData>> recap_data_job(const Engine& engine, std::int64_t stream_start);
[[nodiscard]] async::Task<EngineResult<CreditsData>> credits_data_job(const Engine& engine, std::int64_t stream_start);
// The viewer's earliest follow, or none.
[[nodiscard]] async::Task<EngineResult<std::optional<std::int64_t>>> first_follow_job(const Engine& engine,
                                                                                    core::Platform platform,
                                                                                    std::string user_id);

}  // namespace corvalith::engine
