/*
 * Carries out connector operations as requests through the Kick client and turns the JSON answers
 * back into the program's own results and errors. An operation checks its ids and builds its body
 * first, so bad input ends it before the request it was meant for; then it awaits the client and
 * maps a failure. Failures go through one mapping to connector errors, with a variant of it for
 * operations that can name the scope they need. The operations share the client and the
 * broadcaster id and keep no state between calls.
 */
#include "kick/kick_connector.hpp"

#include <utility>

#include "base/overload.hpp"
#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"

namespace corvalith::kick {

namespace {

using CE = core::ConnectorError;
constexpr auto kKick = core::Platform::Kick;

// A 403 read as the scope the operation needs.
CE scoped(KickError e, std::string_view scope) {
  // This test has to come before the general mapping, which turns the same 403 into a plain
  // refusal and so loses the hint about which permission to ask for.
  if (std::holds_alternative<KickError::Forbidden>(e)) return CE::MissingPermission{kKick, std::string(scope)};
  return connector_error_from_kick(std::move(e));
}

// Drops the body of a successful answer, for operations where success is all the caller needs. No
// scope is known here, so a 403 comes out as a refusal carrying Kick's message.
connector::Result<void> done(std::expected<json::Value, KickError> r) {
  if (!r) return std::unexpected(connector_error_from_kick(std::move(r.error())));
  return {};
}

}  // namespace

// Takes the error by value and moves its texts into the result. Forbidden becomes a refusal
// because the operation is unknown at this point; callers that know the scope use scoped()
// instead.
core::ConnectorError connector_error_from_kick(KickError e) {
  // The overload set has no catch-all, so a new alternative in KickError stops the build here
  // until it is given a mapping.
  return std::visit(base::Overload{
                        [](KickError::Unreachable& v) -> CE { return CE::Unreachable{kKick, std::move(v.text)}; },
                        [](KickError::SignInNeeded&) -> CE { return CE::SignInNeeded{kKick}; },
                        [](KickError::RateLimited& v) -> CE { return CE::RateLimited{kKick, v.seconds}; },
                        [](KickError::Refused& v) -> CE { return CE::Refused{kKick, std::move(v.message)}; },
                        [](KickError::Forbidden& v) -> CE { return CE::Refused{kKick, std::move(v.message)}; },
                        [](KickError::MissingScope& v) -> CE { return CE::MissingPermission{kKick, std::move(v.text)}; },
                    },
                    static_cast<KickError::variant&>(e));
}

std::string normalize_ingest_url(std::string_view address) {
  // Trimming comes before the slash loop, since a trailing space would otherwise hide the slash
  // behind it.
  std::string out(base::trim(address));
  while (out.ends_with('/')) out.pop_back();
  const auto scheme = out.find("://");
  // The search for a path starts after "://"; the slashes of the scheme itself would otherwise
  // count as one and "/app" would not be added.
  const std::string_view rest = scheme == std::string::npos ? std::string_view(out) : std::string_view(out).substr(scheme + 3);
  if (rest.find('/') != std::string_view::npos) return out;
  return out + "/app";
}

// Gives nothing when the list is missing or has no entry for the id. The first matching entry
// decides: if its count can't be read, later entries are not tried.
std::optional<std::uint64_t> find_live_viewer_count(const json::Value& answer, std::string_view id) {
  const auto* data = connector::find_at(answer, "/data");
  if (data == nullptr || !data->is_array()) return std::nullopt;
  for (const auto& row : *data) {
    if (!row.is_object()) continue;
    const auto* who = connector::find_at(row, "/broadcaster_user_id");
    if (who == nullptr) continue;
    // The id may arrive as text or as an integer, so both are compared as text: 7 and "7" both
    // match the id "7".
    const bool match = (who->is_string() && who->get<std::string>() == id) ||
                       (who->is_number_integer() && json::value_to_text(*who) == id);
    if (match) return connector::count_or_digits(connector::find_at(row, "/viewer_count"));
  }
  return std::nullopt;
}

// The texts are taken by value because this is a coroutine: they then live in its frame and
// outlast a suspension, which references to a caller's temporaries might not.
connector::Op<void> KickConnector::send_chat(std::string text, std::optional<std::string> reply_to) {
  auto id = parse_kick_id(broadcaster_id_);
  if (!id) co_return std::unexpected(connector_error_from_kick(std::move(id.error())));
  json::Value body = json::Value::object();
  body["type"] = "user";
  body["content"] = std::move(text);
  // The id goes out as a JSON number, which is why the stored text is parsed first.
  body["broadcaster_user_id"] = *id;
  if (reply_to) body["reply_to_message_id"] = std::move(*reply_to);
  auto call = api_->request("POST", "/public/v1/chat", {}, std::move(body));
  co_return done(co_await std::move(call));
}

connector::Op<void> KickConnector::delete_message(std::string message_id) {
  std::string kept;
  // The id becomes part of the request path, so characters that could change the path are dropped:
  // a "/" would add a segment and a "?" would start a query. "a b/c" becomes "abc".
  for (const char c : message_id) {
    if (base::is_ascii_alnum(c) || c == '-' || c == '_') kept.push_back(c);
  }
  // With nothing left, the request would go to the bare chat path and name no message.
  if (kept.empty()) co_return std::unexpected(CE::Refused{kKick, "that isn't a message id"});
  auto call = api_->request("DELETE", "/public/v1/chat/" + kept, {}, std::nullopt);
  co_return done(co_await std::move(call));
}

connector::Op<void> KickConnector::timeout_user(std::string user_id, std::uint32_t seconds,
                                                std::optional<std::string> reason) {
  auto call = api_->post_ban(broadcaster_id_, std::move(user_id), seconds, std::move(reason));
  co_return done(co_await std::move(call));
}

connector::Op<void> KickConnector::ban_user(std::string user_id, std::optional<std::string> reason) {
  // The missing length is what makes this a ban instead of a timeout. A 0 would not do, because
  // the client turns a timeout of 0 seconds into the duration 1.
  auto call = api_->post_ban(broadcaster_id_, std::move(user_id), std::nullopt, std::move(reason));
  co_return done(co_await std::move(call));
}

connector::Op<void> KickConnector::unban_user(std::string user_id) {
  auto broadcaster = parse_kick_id(broadcaster_id_);
  // Both ids are parsed before the body is built, so a bad one on either side means that no
  // request is made.
  if (!broadcaster) co_return std::unexpected(connector_error_from_kick(std::move(broadcaster.error())));
  auto user = parse_kick_id(user_id);
  if (!user) co_return std::unexpected(connector_error_from_kick(std::move(user.error())));
  json::Value body = json::Value::object();
  body["broadcaster_user_id"] = *broadcaster;
  body["user_id"] = *user;
  auto call = api_->request("DELETE", "/public/v1/moderation/bans", {}, std::move(body));
  co_return done(co_await std::move(call));
}

connector::Op<void> KickConnector::set_chat_modes(core::ChatModeChange) {
  co_return std::unexpected(not_supported("change chat modes yet"));
}

// Collects the fields that are set into one PATCH and returns their names once Kick has accepted
// it. Because the PATCH comes last, a category that can't be resolved also leaves the title and
// tags unchanged. The language is not sent.
connector::Op<std::vector<std::string>> KickConnector::set_stream_info(core::StreamInfo info) {
  json::Value body = json::Value::object();
  std::vector<std::string> applied;
  // This asks whether a title was given, not whether it has text: an empty title is still sent.
  // The same holds for an empty tag list below.
  if (info.title) {
    body["stream_title"] = *info.title;
    applied.emplace_back("title");
  }
  if (info.category) {
    std::string id_text;
    // A known Kick id saves the search; otherwise the name has to be looked up.
    if (info.category->ids.kick) {
      id_text = *info.category->ids.kick;
    } else {
      auto searching = api_->find_categories(info.category->name);
      auto hits = co_await std::move(searching);
      if (!hits) co_return std::unexpected(connector_error_from_kick(std::move(hits.error())));
      const std::string_view wanted = base::trim(info.category->name);
      // The whole name must match, ignoring ASCII case. Taking the first hit instead could set
      // "Just Chatting 2" when "just chatting" was asked for.
      const auto match = std::find_if(hits->begin(), hits->end(),
                                      [&](const connector::CategoryMatch& m) { return base::eq_ignore_ascii_case(m.name, wanted); });
      if (match == hits->end()) {
        co_return std::unexpected(CE::Refused{kKick, "Kick has no category called \"" + info.category->name + "\""});
      }
      id_text = match->id;
    }
    auto id = parse_kick_id(id_text);
    if (!id) co_return std::unexpected(connector_error_from_kick(std::move(id.error())));
    body["category_id"] = *id;
    applied.emplace_back("category");
  }
  if (info.tags) {
    body["custom_tags"] = *info.tags;
    applied.emplace_back("tags");
  }
  // With no field to change, the answer is an empty list and no request goes out.
  if (applied.empty()) co_return applied;
  auto call = api_->request("PATCH", "/public/v1/channels", {}, std::move(body));
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(scoped(std::move(answer.error()), "channel:write"));
  co_return applied;
}

connector::Op<std::vector<connector::CategoryMatch>> KickConnector::search_categories(std::string query) {
  auto searching = api_->find_categories(std::move(query));
  auto hits = co_await std::move(searching);
  // A search names no scope, so a 403 stays a refusal here.
  if (!hits) co_return std::unexpected(connector_error_from_kick(std::move(hits.error())));
  co_return std::move(*hits);
}

// Reads the key before the address, so an answer lacking both is reported as a missing permission.
connector::Op<connector::IngestTarget> KickConnector::prepare_ingest() {
  auto call = api_->request("GET", "/public/v1/channels", {}, std::nullopt);
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(scoped(std::move(answer.error()), "streamkey:read"));
  const auto* stream = connector::find_at(*answer, "/data/0/stream");
  const auto key = stream && stream->is_object() ? connector::text_at(*stream, "/key") : std::nullopt;
  const std::string_view trimmed_key = key ? base::trim(*key) : std::string_view();
  // Kick can answer with success and still leave the key out, which is read as the missing scope.
  // This return also covers a missing stream object, so the code below may dereference stream.
  if (trimmed_key.empty()) co_return std::unexpected(CE::MissingPermission{kKick, "streamkey:read"});
  const auto url = connector::text_at(*stream, "/url");
  const std::string_view trimmed_url = url ? base::trim(*url) : std::string_view();
  if (trimmed_url.empty() || !(trimmed_url.starts_with("rtmps://") || trimmed_url.starts_with("rtmp://"))) {
    co_return std::unexpected(CE::Refused{kKick, "Kick didn't give out the stream address"});
  }
  co_return connector::IngestTarget{normalize_ingest_url(trimmed_url), std::string(trimmed_key), std::nullopt, std::nullopt};
}

// Asks for the channel first and for the list of livestreams if the channel has no readable count.
// An offline channel is a success with an empty value, which callers can tell from a failure.
connector::Op<std::optional<std::uint64_t>> KickConnector::viewer_count() {
  auto call = api_->request("GET", "/public/v1/channels", {}, std::nullopt);
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(scoped(std::move(answer.error()), "channel:read"));
  const auto* stream = connector::find_at(*answer, "/data/0/stream");
  if (stream == nullptr || !stream->is_object() || !connector::flag_at(*stream, "/is_live")) {
    co_return std::optional<std::uint64_t>();
  }
  if (auto n = connector::count_or_digits(connector::find_at(*stream, "/viewer_count"))) co_return n;
  auto id = parse_kick_id(broadcaster_id_);
  if (!id) co_return std::unexpected(connector_error_from_kick(std::move(id.error())));
  // The id is written back from the parsed number, so a stored "+42" becomes "42" and can match
  // the text form in the answer.
  const std::string id_text = std::to_string(*id);
  auto listing = api_->request("GET", "/public/v1/livestreams", {{"broadcaster_user_id", id_text}}, std::nullopt);
  auto live = co_await std::move(listing);
  if (!live) co_return std::unexpected(scoped(std::move(live.error()), "channel:read"));
  co_return find_live_viewer_count(*live, id_text);
}

connector::Op<core::TotalAnswer> KickConnector::channel_totals(connector::TotalKind kind) {
  // Followers are turned down before any request is made.
  if (kind == connector::TotalKind::Followers) co_return std::unexpected(not_supported("give out a follower total"));
  auto call = api_->request("GET", "/public/v1/channels", {}, std::nullopt);
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(scoped(std::move(answer.error()), "channel:read"));
  if (auto n = connector::count_or_digits(connector::find_at(*answer, "/data/0/active_subscribers_count"))) {
    co_return core::TotalAnswer{core::total_answer::Count{*n, false}};
  }
  // A missing count is a successful answer that says so, not an error.
  co_return core::TotalAnswer{core::total_answer::Unavailable{"not_available"}};
}

connector::Op<std::optional<connector::PlatformPollCapability>> KickConnector::poll_capability() {
  co_return connector::PlatformPollCapability{kKick, connector::PollMode::ChatFallback, "platform_unsupported",
                                              connector::PollLimits{2, 5, 120, 60, 10, 1800, true}};
}

}  // namespace corvalith::kick
