// Read-only summaries and lookups over the event log: stream start and end,
// chat counts and top chatters, chatting moderators, support events, a
// viewer's first follow and newest event, and visible chat messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/labels/label_stats.hpp"
#include "core/model/event.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

struct ChatterCount {
  core::Platform platform = core::Platform::Twitch;
  std::string name;
  std::uint64_t messages = 0;
  friend bool operator==(const ChatterCount&, const ChatterCount&) = default;
};

struct ChatActivity {
  std::uint64_t messages = 0;
  std::vector<ChatterCount> top_chatters;
};

struct ChatModerator {
  core::Platform platform = core::Platform::Twitch;
  std::string name;
  friend bool operator==(const ChatModerator&, const ChatModerator&) = default;
};

inline constexpr std::size_t kMaxSupportEvents = 5000;

[[nodiscard]] StoreResult<std::optional<std::int64_t>> find_last_stream_online(Database& db);
[[nodiscard]] StoreResult<std::optional<std::int64_t>> find_last_stream_offline_since(Database& db, std::int64_t since);
[[nodiscard]] StoreResult<ChatActivity> count_chat_and_top_chatters(Database& db, std::int64_t from, std::int64_t to,
                                                      std::uint32_t limit);
[[nodiscard]] StoreResult<std::vector<ChatModerator>> list_chatting_moderators(Database& db, std::int64_t from, std::int64_t to,
                                                                 std::uint64_t limit);
[[nodiscard]] StoreResult<std::vector<core::Event>> list_support_events_since(Database& db, std::int64_t since);
[[nodiscard]] StoreResult<std::optional<std::int64_t>> find_first_follow_at(Database& db, core::Platform platform,
                                                              std::string_view actor_id);
[[nodiscard]] StoreResult<std::optional<core::Event>> find_latest_event_by_actor(Database& db, core::Platform platform,
                                                                   std::string_view actor_id, std::string_view kind);
[[nodiscard]] StoreResult<std::optional<core::Event>> get_visible_chat_message(Database& db, std::string_view id);

// The newest follower, subscriber, gifter, raider, money and bits events of
// the live, visible log, fed to the label values in a fixed order.
[[nodiscard]] StoreResult<core::LatestValues> load_latest_label_events(Database& db);
// Support events of the period and every live, visible reversal, tallied
// in log order.
[[nodiscard]] StoreResult<core::LabelStats> tally_support_events(Database& db, std::optional<std::int64_t> from,
                                                   std::optional<std::int64_t> to);
// The same tally and the highest seq, read as one snapshot.
[[nodiscard]] StoreResult<std::pair<core::LabelStats, std::uint64_t>> tally_support_events_with_max_seq(
    Database& db, std::optional<std::int64_t> from, std::optional<std::int64_t> to);

}  // namespace corvalith::store
