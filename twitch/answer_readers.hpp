// Small pure pieces of the Twitch connector: the EventSub connect address,
// the live viewer count, the ingest directory's base address, the chat
// settings body of one mode change, and the follows missed while away.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "core/chat/panic.hpp"
#include "core/model/event.hpp"

namespace corvalith::twitch {

// The address with "keepalive_timeout_seconds=30" unless it names one already.
[[nodiscard]] std::string with_keepalive_param(std::string address);

// The first "live" entry's non-negative count; none when not live.
[[nodiscard]] std::optional<std::uint64_t> live_viewer_count(const json::Value& answer);

// The first available, not deprecated "rtmps://" template, without
// "{stream_key}" and trailing "/".
[[nodiscard]] std::optional<std::string> pick_ingest_base(const json::Value& answer);

[[nodiscard]] json::Value chat_settings_body(const core::ChatModeChange& change);

// Follows strictly after `since`, oldest first (stable).
[[nodiscard]] std::vector<core::Event> collect_backfill_events(const std::vector<json::Value>& rows, std::int64_t since,
                                                               std::int64_t now);

}  // namespace corvalith::twitch
