/*
 * Implements the connector's Twitch operations for one channel, the one in `user_id_`, over a
 * shared `helix_`. A typical operation builds a query or JSON body, awaits the Helix request,
 * converts a `TwitchError` into a connector error, and reads the few members it needs from the
 * answer. Changing stream info, adding markers and reading totals check their scope before
 * sending. Polls and ingest are handed to the free functions of the same names, and the helpers
 * below do the conversion for operations with and without a result.
 */
#include "twitch/twitch_connector.hpp"

#include <utility>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"
#include "twitch/answer_readers.hpp"
#include "twitch/helix_calls.hpp"
#include "twitch/ingest.hpp"
#include "twitch/polls.hpp"

namespace corvalith::twitch {

namespace {

using CE = core::ConnectorError;
constexpr auto kTwitch = core::Platform::Twitch;

// The Helix answer, or the converted error.
template <class T>
connector::Result<T> converted(std::expected<T, TwitchError> r) {
  if (!r) return std::unexpected(connector_error_from_twitch(std::move(r.error())));
  return std::move(*r);
}

// A void result has no value to move out, so the template above can't serve it.
connector::Result<void> converted(std::expected<void, TwitchError> r) {
  if (!r) return std::unexpected(connector_error_from_twitch(std::move(r.error())));
  return {};
}

// For requests whose answer body doesn't matter. The result is taken by const reference, so the
// error is copied, not moved.
connector::Result<void> done(const HelixResult& r) {
  if (!r) return std::unexpected(connector_error_from_twitch(r.error()));
  return {};
}

// Drops the control characters U+0000 to U+001F and U+007F to U+009F, so "a\tb\n" becomes "ab". It
// works on code points, because the bytes 0x80 to 0x9F also occur inside ordinary multi-byte
// characters.
std::string without_controls(std::string_view text) {
  std::string out;
  for (const char32_t c : base::Utf8Chars(text)) {
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
    base::append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::string TwitchConnector::fmt() const {
  return "TwitchConnector { helix: " + twitch::fmt(helix_) + ", user_id: \"" + user_id_ + "\" }";
}

core::ModCapabilities TwitchConnector::mod_capabilities() const {
  using core::ChatMode;
  return {kTwitch,
          {ChatMode::FollowersOnly, ChatMode::SubscribersOnly, ChatMode::EmoteOnly, ChatMode::Slow, ChatMode::UniqueChat},
          true,
          true,
          true};
}

// The broadcaster is also the sender, so messages appear under the channel's own account. Success
// needs two checks: the request must be accepted, and the answer must not say that the message was
// dropped.
connector::Op<void> TwitchConnector::send_chat(std::string text, std::optional<std::string> reply_to) {
  json::Value body = json::Value::object();
  body["broadcaster_id"] = user_id_;
  body["sender_id"] = user_id_;
  body["message"] = std::move(text);
  if (reply_to) body["reply_parent_message_id"] = std::move(*reply_to);
  auto call_1 = send_helix_request(helix_, "POST", "/chat/messages", {}, std::move(body));
  auto answer = co_await std::move(call_1);
  if (!answer) co_return std::unexpected(connector_error_from_twitch(std::move(answer.error())));
  const auto* sent = connector::find_at(*answer, "/data/0/is_sent");
  // Twitch can accept the request and still hold the message back. Only an explicit false counts
  // as dropped; a missing or non-boolean `is_sent` is taken as sent.
  if (sent && sent->is_boolean() && !sent->get<bool>()) {
    const std::string reason = connector::text_at(*answer, "/data/0/drop_reason/message").value_or("dropped by chat settings");
    co_return std::unexpected(CE::Refused{kTwitch, "the message wasn't sent: " + reason});
  }
  co_return connector::Result<void>{};
}

// As in the other moderation calls here, the channel's own id is passed as both broadcaster and
// moderator.
connector::Op<void> TwitchConnector::delete_message(std::string message_id) {
  auto call_2 = send_helix_request(
      helix_, "DELETE", "/moderation/chat",
      {{"broadcaster_id", user_id_}, {"moderator_id", user_id_}, {"message_id", std::move(message_id)}}, std::nullopt);
  auto answer = co_await std::move(call_2);
  co_return done(answer);
}

// Shares `ban_chat_user` with `ban_user`: passing a number of seconds makes it a timeout, passing
// none makes it a permanent ban.
connector::Op<void> TwitchConnector::timeout_user(std::string user_id, std::uint32_t seconds,
                                                   std::optional<std::string> reason) {
  co_return converted(co_await ban_chat_user(helix_, user_id_, user_id_, std::move(user_id), seconds, std::move(reason)));
}

connector::Op<void> TwitchConnector::ban_user(std::string user_id, std::optional<std::string> reason) {
  co_return converted(
      co_await ban_chat_user(helix_, user_id_, user_id_, std::move(user_id), std::nullopt, std::move(reason)));
}

connector::Op<void> TwitchConnector::unban_user(std::string user_id) {
  auto call_3 = send_helix_request(
      helix_, "DELETE", "/moderation/bans",
      {{"broadcaster_id", user_id_}, {"moderator_id", user_id_}, {"user_id", std::move(user_id)}}, std::nullopt);
  auto answer = co_await std::move(call_3);
  co_return done(answer);
}

// The body names just the mode being changed, so the PATCH leaves the channel's other chat modes
// alone.
connector::Op<void> TwitchConnector::set_chat_modes(core::ChatModeChange change) {
  auto call_4 = send_helix_request(helix_, "PATCH", "/chat/settings",
                                            {{"broadcaster_id", user_id_}, {"moderator_id", user_id_}},
                                            chat_settings_body(change));
  auto answer = co_await std::move(call_4);
  co_return done(answer);
}

// Returns the name of the game or category set on the channel, not its id or title. This takes two
// requests, login to user id and then id to channel. A malformed login, an unknown user and a
// blank category all give an empty optional; errors are kept for failed requests.
connector::Op<std::optional<std::string>> TwitchConnector::lookup_channel(std::string login) {
  // Outer whitespace goes first and then leading "@" signs, so " @Alice " is looked up as "alice".
  // The view points into `login`, which lives as long as the coroutine because it is taken by
  // value.
  std::string_view name = base::trim(login);
  while (name.starts_with('@')) name.remove_prefix(1);
  const std::string lower = base::to_lower(name);
  // Checked before anything is sent: 1 to 25 ASCII letters, digits or underscores. Other input is
  // reported as not found, not as an error.
  const bool valid = !lower.empty() && lower.size() <= 25 &&
                     std::all_of(lower.begin(), lower.end(), [](char c) { return base::is_ascii_alnum(c) || c == '_'; });
  if (!valid) co_return std::optional<std::string>();
  auto call_5 = send_helix_request(helix_, "GET", "/users", {{"login", lower}}, std::nullopt);
  auto users = co_await std::move(call_5);
  if (!users) co_return std::unexpected(connector_error_from_twitch(std::move(users.error())));
  auto id = connector::text_at(*users, "/data/0/id");
  if (!id) co_return std::optional<std::string>();
  auto call_6 = send_helix_request(helix_, "GET", "/channels", {{"broadcaster_id", *id}}, std::nullopt);
  auto channel = co_await std::move(call_6);
  if (!channel) co_return std::unexpected(connector_error_from_twitch(std::move(channel.error())));
  const auto game = connector::text_at(*channel, "/data/0/game_name");
  if (!game) co_return std::optional<std::string>();
  const std::string_view trimmed = base::trim(*game);
  if (trimmed.empty()) co_return std::optional<std::string>();
  // Cut at 80 characters, not bytes, so a multi-byte character isn't split. The text is copied
  // because `trimmed` only views the local `game`.
  co_return std::optional<std::string>(std::string(base::take_chars(trimmed, 80)));
}

// Sends the given fields in one PATCH and returns their names. Fields left unset are kept out of
// the body, so Twitch keeps their present values. The category is resolved before the PATCH, so an
// unknown category leaves the title and tags unchanged too.
connector::Op<std::vector<std::string>> TwitchConnector::set_stream_info(core::StreamInfo info) {
  auto call_7 = require_scope(helix_, "channel:manage:broadcast");
  if (auto scope = co_await std::move(call_7); !scope) {
    co_return std::unexpected(std::move(scope.error()));
  }
  json::Value body = json::Value::object();
  std::vector<std::string> applied;
  if (info.title) {
    body["title"] = *info.title;
    applied.emplace_back("title");
  }
  if (info.category) {
    std::string id;
    // A known Twitch id saves the search; otherwise the name has to be turned into an id first.
    if (info.category->ids.twitch) {
      id = *info.category->ids.twitch;
    } else {
      auto hits = co_await find_categories(helix_, info.category->name);
      if (!hits) co_return std::unexpected(connector_error_from_twitch(std::move(hits.error())));
      const std::string_view wanted = base::trim(info.category->name);
      // The search can return names that are merely similar, so one must equal the wanted name,
      // ignoring ASCII case and outer spaces. "just chatting" matches "Just Chatting", but
      // "chatting" alone is refused instead of picking a near hit.
      const auto match = std::find_if(hits->begin(), hits->end(),
                                      [&](const connector::CategoryMatch& m) { return base::eq_ignore_ascii_case(m.name, wanted); });
      if (match == hits->end()) {
        co_return std::unexpected(CE::Refused{kTwitch, "Twitch has no category called \"" + info.category->name + "\""});
      }
      id = match->id;
    }
    body["game_id"] = std::move(id);
    applied.emplace_back("category");
  }
  if (info.tags) {
    body["tags"] = *info.tags;
    applied.emplace_back("tags");
  }
  if (info.language) {
    body["broadcaster_language"] = *info.language;
    applied.emplace_back("language");
  }
  auto call_8 = send_helix_request(helix_, "PATCH", "/channels", {{"broadcaster_id", user_id_}}, std::move(body));
  auto answer = co_await std::move(call_8);
  if (!answer) co_return std::unexpected(connector_error_from_twitch(std::move(answer.error())));
  // Reached only once Twitch has accepted the whole PATCH, so the names listed are those of the
  // fields that were sent.
  co_return applied;
}

connector::Op<std::vector<connector::CategoryMatch>> TwitchConnector::search_categories(std::string query) {
  co_return converted(co_await find_categories(helix_, std::move(query)));
}

connector::Op<void> TwitchConnector::add_marker(std::string description) {
  auto call_9 = require_scope(helix_, "channel:manage:broadcast");
  if (auto scope = co_await std::move(call_9); !scope) {
    co_return std::unexpected(std::move(scope.error()));
  }
  json::Value body = json::Value::object();
  body["user_id"] = user_id_;
  // Control characters are removed before the cut, so they don't use up the 140 characters. The
  // copy into a `std::string` happens in the same expression, while the stripped temporary is
  // still alive.
  body["description"] = std::string(base::take_chars(without_controls(description), 140));
  auto call_10 = send_helix_request(helix_, "POST", "/streams/markers", {}, std::move(body));
  auto answer = co_await std::move(call_10);
  co_return done(answer);
}

// Asks for the single follower entry of this user. The result is in Unix milliseconds, and is
// empty when the user doesn't follow the channel or the date can't be read.
connector::Op<std::optional<std::int64_t>> TwitchConnector::followed_at(std::string user_id) {
  auto call_11 = send_helix_request(helix_, "GET", "/channels/followers",
                                            {{"broadcaster_id", user_id_}, {"user_id", std::move(user_id)}}, std::nullopt);
  auto answer = co_await std::move(call_11);
  if (!answer) co_return std::unexpected(connector_error_from_twitch(std::move(answer.error())));
  const auto at = connector::text_at(*answer, "/data/0/followed_at");
  if (!at) co_return std::optional<std::int64_t>();
  co_return parse_rfc3339_ms(*at);
}

connector::Op<connector::IngestTarget> TwitchConnector::prepare_ingest() {
  // The `twitch::` qualifier is needed: inside the class the plain name finds this member function
  // and hides the free one. The poll functions below need it for the same reason.
  co_return co_await twitch::prepare_ingest(helix_, user_id_);
}

connector::Op<std::optional<std::uint64_t>> TwitchConnector::viewer_count() {
  auto call_12 = send_helix_request(helix_, "GET", "/streams", {{"user_id", user_id_}}, std::nullopt);
  auto answer = co_await std::move(call_12);
  if (!answer) co_return std::unexpected(connector_error_from_twitch(std::move(answer.error())));
  // An empty result means that no live stream was found, which is different from a live stream
  // with 0 viewers.
  co_return live_viewer_count(*answer);
}

// Followers and subscribers are read the same way but need different scopes and paths. Subscriber
// totals have one more outcome: a channel that can't have subscribers gets `Unavailable` instead
// of an error.
connector::Op<core::TotalAnswer> TwitchConnector::channel_totals(connector::TotalKind kind) {
  const bool followers = kind == connector::TotalKind::Followers;
  auto call_13 = require_scope(helix_, followers ? "moderator:read:followers" : "channel:read:subscriptions");
  if (auto scope = co_await std::move(call_13);
      !scope) {
    co_return std::unexpected(std::move(scope.error()));
  }
  // Just the "total" member is read, so a page of one entry is enough.
  auto call_14 = send_helix_request(helix_, "GET", followers ? "/channels/followers" : "/subscriptions",
                                            {{"broadcaster_id", user_id_}, {"first", "1"}}, std::nullopt);
  auto answer = co_await std::move(call_14);
  if (!answer) {
    // The broadcaster type is looked up only after a subscriber count has been refused, so the
    // usual case costs one request. For a partner or affiliate the refusal has another cause and
    // is passed on as an error.
    if (!followers && std::holds_alternative<TwitchError::Refused>(answer.error())) {
      auto user = co_await current_user(helix_);
      if (!user) co_return std::unexpected(connector_error_from_twitch(std::move(user.error())));
      if (user->broadcaster_type != "partner" && user->broadcaster_type != "affiliate") {
        co_return core::TotalAnswer{core::total_answer::Unavailable{"needs_affiliate"}};
      }
    }
    co_return std::unexpected(connector_error_from_twitch(std::move(answer.error())));
  }
  const auto total = connector::count_at(*answer, "/total");
  // A missing total is reported as a refusal and not as 0, which would look like a real count.
  if (!total || !answer->is_object()) co_return std::unexpected(CE::Refused{kTwitch, "Twitch didn't say how many"});
  co_return core::TotalAnswer{core::total_answer::Count{*total, false}};
}

connector::Op<std::optional<connector::PlatformPollCapability>> TwitchConnector::poll_capability() {
  // The capability check reports its problems as a mode and a reason, so this wrapper has no error
  // to convert.
  co_return std::optional<connector::PlatformPollCapability>(co_await twitch::poll_capability(helix_));
}

connector::Op<connector::NativePollState> TwitchConnector::start_poll(connector::NativePollSpec spec) {
  co_return co_await twitch::start_poll(helix_, user_id_, std::move(spec));
}

connector::Op<std::optional<connector::NativePollState>> TwitchConnector::poll_status(std::string poll_id) {
  co_return co_await twitch::poll_status(helix_, user_id_, std::move(poll_id));
}

connector::Op<std::optional<connector::NativePollState>> TwitchConnector::end_poll(std::string poll_id) {
  // The free function gives a plain state while the interface wants an optional, so the value is
  // rewrapped here. A poll that had already ended still arrives as a state, not as an error.
  auto ended = co_await twitch::end_poll(helix_, user_id_, std::move(poll_id));
  if (!ended) co_return std::unexpected(std::move(ended.error()));
  co_return std::optional<connector::NativePollState>(std::move(*ended));
}

}  // namespace corvalith::twitch
