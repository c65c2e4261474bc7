// The event log: every normalised audience event, one row each in order of
// recording, stored once by id and once per platform source id; moderation
// (hidden, held, released) that survives restarts; pruning of old chat.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/event.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

inline constexpr std::uint32_t kMaxEventPage = 500;

// Who acted in a kind (actor, the raider, the gifter, the target), if anyone.
const core::Actor* event_kind_actor(const core::EventKind& kind);

// The columns every event query selects, `seq` last, and their row mapper.
inline constexpr std::string_view kEventColumns = "id, platform, source_id, origin, occurred_at, received_at, data, seq";
[[nodiscard]] StoreResult<core::Event> event_row(const Row& r);
// "SELECT <kEventColumns> FROM events <rest>".
std::string select_events(std::string_view rest);

// The seq of the new row, or none when the event is a test event or was
// stored already.
[[nodiscard]] StoreResult<std::optional<std::int64_t>> insert_event(Database& db, const core::Event& event);
// Inside the caller's transaction.
[[nodiscard]] StoreResult<std::optional<std::int64_t>> insert_event(Connection& c, const core::Event& event);
[[nodiscard]] StoreResult<std::optional<std::string>> find_event_id_by_source(Database& db, core::Platform platform,
                                                                std::string_view source_id);
[[nodiscard]] StoreResult<std::optional<std::string>> find_event_id_by_source(Connection& c, core::Platform platform,
                                                                std::string_view source_id);
[[nodiscard]] StoreResult<std::optional<core::Event>> get_event(Database& db, std::string_view id);
// Newest first; `before` pages backwards; an empty `kinds` means every kind.
[[nodiscard]] StoreResult<std::vector<std::pair<std::int64_t, core::Event>>> list_events_page(Database& db,
                                                                                std::optional<std::int64_t> before,
                                                                                std::uint32_t limit,
                                                                                std::span<const std::string> kinds,
                                                                                bool visible_only);
[[nodiscard]] StoreResult<bool> hide_event_by_source(Database& db, core::Platform platform, std::string_view source_id);
[[nodiscard]] StoreResult<std::uint64_t> hide_recent_chat_by_user(Database& db, core::Platform platform, std::string_view actor_id,
                                                    std::int64_t since);
[[nodiscard]] StoreResult<bool> hold_event(Database& db, std::string_view id);
// `show` makes the message visible again; otherwise it stays hidden (dropped).
[[nodiscard]] StoreResult<std::optional<core::Event>> release_held_event(Database& db, std::string_view id, bool show);
[[nodiscard]] StoreResult<std::vector<core::Event>> list_held_events(Database& db, std::uint32_t limit);
// Deletes chat messages received more than `days` days ago.
[[nodiscard]] StoreResult<std::uint64_t> prune_chat_events(Database& db, std::uint32_t days);

// A list of names as one compact JSON array, for json_each.
std::string names_json(std::span<const std::string> names);
std::string names_json(std::initializer_list<std::string_view> names);

}  // namespace corvalith::store
