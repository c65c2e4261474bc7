// The Helix calls that several operations share (the signed-in user, category
// search, one poll, a ban or time-out), the rows their answers are read into,
// the scope check that sends nothing, and two readers: a poll answer and
// Twitch's timestamps.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "twitch/helix.hpp"

namespace corvalith::twitch {

struct User {
  std::string id;
  std::string login;
  std::string display_name;
  std::string profile_image_url;
  std::string broadcaster_type;  // "partner", "affiliate" or ""
  bool operator==(const User&) const = default;
};

struct TwitchPollChoice {
  std::string id;
  std::string title;
  std::uint64_t votes = 0;
  bool operator==(const TwitchPollChoice&) const = default;
};

struct TwitchPoll {
  std::string id;
  std::string status;  // as Twitch sends it
  std::vector<TwitchPollChoice> choices;
  bool operator==(const TwitchPoll&) const = default;
};

// Rows read from an object or a positional array; a listed member of the
// wrong type fails the row with a text naming it.
[[nodiscard]] std::expected<User, std::string> read_user_row(const json::Value& row);
[[nodiscard]] std::expected<TwitchPoll, std::string> read_poll_row(const json::Value& row);

// Also caches the account's broadcaster type.
[[nodiscard]] async::Task<std::expected<User, TwitchError>> current_user(const Helix& helix);
[[nodiscard]] async::Task<std::expected<std::vector<connector::CategoryMatch>, TwitchError>> find_categories(
    const Helix& helix, std::string text);
[[nodiscard]] std::optional<connector::CategoryMatch> read_category_row(const json::Value& row);
[[nodiscard]] async::Task<std::expected<std::optional<TwitchPoll>, TwitchError>> get_poll(const Helix& helix,
                                                                                        std::string broadcaster_id,
                                                                                        std::string poll_id);
// Without a duration the ban has no end; a duration is held to 1 s .. 14 days.
[[nodiscard]] async::Task<std::expected<void, TwitchError>> ban_chat_user(const Helix& helix, std::string broadcaster_id,
                                                                        std::string moderator_id, std::string user_id,
                                                                        std::optional<std::uint32_t> duration_s,
                                                                        std::optional<std::string> reason);
// A sign-in that recorded no scopes is not refused.
[[nodiscard]] async::Task<connector::Result<void>> require_scope(const Helix& helix, std::string scope);
[[nodiscard]] std::expected<TwitchPoll, TwitchError> poll_from_answer(json::Value answer);
// Twitch's "date T time" form, offsets after "+" ignored; none when unreadable.
[[nodiscard]] std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text);

}  // namespace corvalith::twitch
