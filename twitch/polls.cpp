/*
 * Works out whether native polls can be used, and starts, reads and ends them through Helix.
 * Starting and ending check the scope, send the request, and turn the answer into a
 * `NativePollState` or a connector error. Both also maintain `poll_scope_missing` on the shared
 * `Helix`: a missing-scope answer sets it and a successful request clears it. `poll_capability`
 * reads that flag, so what one call learns changes what the next capability check reports.
 */
#include "twitch/polls.hpp"

#include <algorithm>
#include <utility>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::twitch {

namespace {

constexpr std::string_view kPollScope = "channel:manage:polls";

// Ignores ASCII case, so "ACTIVE" and "active" both match. The length test settles other lengths
// without copying the text.
bool is_active(std::string_view status) {
  if (status.size() != 6) return false;
  std::string lower(status);
  for (char& c : lower) c = base::ascii_lower(c);
  return lower == "active";
}

// Builds a refusal for input rejected here, before anything is sent to Twitch.
core::ConnectorError refused(std::string text) { return core::ConnectorError::Refused{core::Platform::Twitch, std::move(text)}; }

}  // namespace

// The values are positional and must follow the field order of `PollLimits`: 2 to 5 options, 60
// characters for the question, 25 for an option, 15 to 1800 seconds.
connector::PollLimits twitch_poll_limits() { return {2, 5, 60, 25, 15, 1800, true}; }

// A status other than active counts as ended. Votes keep the order of the choices, because their
// position is what ties a count to its option.
connector::NativePollState native_poll_state(const TwitchPoll& poll) {
  connector::NativePollState s{poll.id, {}, !is_active(poll.status)};
  for (const auto& c : poll.choices) s.votes.push_back(c.votes);
  return s;
}

async::Task<connector::PlatformPollCapability> poll_capability(const Helix& helix) {
  connector::PlatformPollCapability cap{core::Platform::Twitch, connector::PollMode::Native, std::nullopt,
                                        twitch_poll_limits()};
  // The cached type is tried first, so the user is looked up only when nothing is cached.
  auto type = helix.broadcaster_type->get();
  if (!type) {
    if (auto user = co_await current_user(helix)) type = user->broadcaster_type;
  }
  // A failed look-up counts as eligible: the platform decides when the poll starts.
  if (type && *type != "partner" && *type != "affiliate") {
    cap.mode = connector::PollMode::ChatFallback;
    cap.reason = "requires_affiliate";
    co_return cap;
  }
  const auto granted = co_await helix.auth->granted_scopes();
  // An empty scope list is treated as unknown, not as lacking the scope; in that case the flag
  // left by earlier poll requests decides.
  const bool lacks = !granted.empty() && std::find(granted.begin(), granted.end(), kPollScope) == granted.end();
  if (lacks || helix.poll_scope_missing->load()) {
    cap.mode = connector::PollMode::ReconnectNeeded;
    cap.reason = "needs_scope";
  }
  co_return cap;
}

connector::Op<connector::NativePollState> start_poll(const Helix& helix, std::string user_id,
                                                    connector::NativePollSpec spec) {
  if (auto scope = co_await require_scope(helix, std::string(kPollScope)); !scope) {
    co_return std::unexpected(std::move(scope.error()));
  }
  const auto limits = twitch_poll_limits();
  // Limits are counted in characters, not bytes, so accented or non-Latin text isn't cut short by
  // its encoding.
  if (base::count_chars(spec.question) > limits.question_chars) {
    co_return std::unexpected(refused("Question exceeds Twitch 60 character limit."));
  }
  const bool options_ok =
      spec.options.size() >= limits.min_options && spec.options.size() <= limits.max_options &&
      std::all_of(spec.options.begin(), spec.options.end(),
                  [&](const std::string& o) { return base::count_chars(o) <= limits.option_chars; });
  if (!options_ok) co_return std::unexpected(refused("Options must be 2 to 5 answers of at most 25 characters for Twitch."));
  // An out-of-range duration is adjusted instead of refused: 5 becomes 15 and 4000 becomes 1800.
  // Without a duration the poll runs for the maximum, 1800 seconds.
  const std::uint32_t duration =
      spec.duration_s ? std::clamp(*spec.duration_s, limits.min_duration_s, limits.max_duration_s) : limits.max_duration_s;
  json::Value body = json::Value::object();
  body["broadcaster_id"] = user_id;
  body["title"] = spec.question;
  body["choices"] = json::Value::array();
  for (const auto& o : spec.options) body["choices"].push_back(json::Value{{"title", o}});
  body["duration"] = duration;
  auto call_1 = send_helix_request(helix, "POST", "/polls", {}, std::move(body));
  auto answer = co_await std::move(call_1);
  if (!answer) {
    auto& e = answer.error();
    if (std::holds_alternative<TwitchError::MissingScope>(e)) {
      helix.poll_scope_missing->store(true);
    } else if (const auto* r = std::get_if<TwitchError::Refused>(&e)) {
      // The refusal is recognised by its wording, in lower case. Clearing the cached type makes
      // the next capability check look the user up again instead of trusting an outdated type.
      const std::string lower = base::to_lower(r->text);
      if (lower.find("affiliate") != std::string::npos || lower.find("partner") != std::string::npos) {
        clear_broadcaster_type(helix);
      }
    }
    // `e` refers into `answer`, so it is moved out only after the checks above have read it.
    co_return std::unexpected(connector_error_from_twitch(std::move(e)));
  }
  // An accepted request proves that the scope is there, so an earlier missing-scope mark no longer
  // holds.
  helix.poll_scope_missing->store(false);
  auto poll = poll_from_answer(std::move(*answer));
  if (!poll) co_return std::unexpected(connector_error_from_twitch(std::move(poll.error())));
  co_return native_poll_state(*poll);
}

connector::Op<std::optional<connector::NativePollState>> poll_status(const Helix& helix, std::string user_id,
                                                                    std::string poll_id) {
  auto poll = co_await get_poll(helix, std::move(user_id), std::move(poll_id));
  if (!poll) co_return std::unexpected(connector_error_from_twitch(std::move(poll.error())));
  // A successful look-up that finds no poll gives an empty optional, which callers can tell apart
  // from a failed request.
  if (!*poll) co_return std::optional<connector::NativePollState>();
  co_return native_poll_state(**poll);
}

// Unlike a status check, this needs the manage scope. The ids are copied into the body, not moved,
// because the refusal branch needs them again.
connector::Op<connector::NativePollState> end_poll(const Helix& helix, std::string user_id, std::string poll_id) {
  if (auto scope = co_await require_scope(helix, std::string(kPollScope)); !scope) {
    co_return std::unexpected(std::move(scope.error()));
  }
  json::Value body = json::Value::object();
  body["broadcaster_id"] = user_id;
  body["id"] = poll_id;
  body["status"] = "TERMINATED";
  auto call_2 = send_helix_request(helix, "PATCH", "/polls", {}, std::move(body));
  auto answer = co_await std::move(call_2);
  if (!answer) {
    auto& e = answer.error();
    if (std::holds_alternative<TwitchError::MissingScope>(e)) {
      helix.poll_scope_missing->store(true);
    } else if (std::holds_alternative<TwitchError::Refused>(e)) {
      // Twitch refuses to end a poll that has ended already: that is the answer then.
      auto current = co_await get_poll(helix, user_id, poll_id);
      // If this look-up fails, finds nothing or shows the poll still active, the original refusal
      // is reported below.
      if (current && *current && !is_active((*current)->status)) co_return native_poll_state(**current);
    }
    co_return std::unexpected(connector_error_from_twitch(std::move(e)));
  }
  helix.poll_scope_missing->store(false);
  auto poll = poll_from_answer(std::move(*answer));
  if (!poll) co_return std::unexpected(connector_error_from_twitch(std::move(poll.error())));
  co_return native_poll_state(*poll);
}

}  // namespace corvalith::twitch
