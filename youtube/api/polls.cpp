/*
 * Offers, starts and closes native polls in the live chat. Starting checks the quota pause and the
 * limits first, then posts a message to the current live chat; closing sends a status transition
 * for the poll's id. Both turn YouTube's answer into a PollSnapshot, store it in the Api and
 * return the state built from it. The stored poll is also what closing falls back on when YouTube
 * refuses the transition or answers without tallies.
 */
#include "youtube/api/polls.hpp"

#include <utility>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"

namespace corvalith::youtube {

namespace {

using CE = core::ConnectorError;
constexpr std::size_t kMinOptions = 2;
constexpr std::size_t kMaxOptions = 4;
constexpr std::size_t kQuestionChars = 100;
constexpr std::size_t kOptionChars = 35;

// Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10. An "é" is
// the bytes C3 A9 and counts as one; an emoji built from several code points counts as several.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Accepts a tally as a string of digits or as a number, so "12" and 12 both give 12. A missing,
// negative, fractional or unreadable tally counts as 0 and never fails the whole poll.
std::uint64_t tally_of(const json::Value& option) {
  const json::Value* t = connector::find_at(option, "/tally");
  if (t == nullptr) return 0;
  if (t->is_string()) return connector::parse_unsigned_digits(base::trim(t->get_ref<const std::string&>())).value_or(0);
  if (t->is_number_unsigned()) return t->get<std::uint64_t>();
  if (t->is_number_integer() && t->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(t->get<std::int64_t>());
  return 0;
}

core::ConnectorError rate_limited(std::chrono::milliseconds left) {
  // Rounded up so that the caller doesn't return before the pause is over: 1500 ms gives 2
  // seconds. The lower bound of 1 keeps a pause that is just ending from reading as no wait.
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
  return CE::RateLimited{core::Platform::Youtube, static_cast<std::uint64_t>(std::max<std::int64_t>(seconds, 1))};
}

}  // namespace

connector::PlatformPollCapability youtube_poll_capability(const LiveCell& live) {
  const bool is_live = live.get().has_value();
  connector::PlatformPollCapability c;
  c.platform = core::Platform::Youtube;
  c.mode = is_live ? connector::PollMode::Native : connector::PollMode::ChatFallback;
  if (!is_live) c.reason = "not_live";
  // The limits are filled in whether or not the channel is live. The first four are the constants
  // youtube_start_poll checks, so what is offered and what is accepted stay the same.
  c.limits = {kMinOptions, kMaxOptions, kQuestionChars, kOptionChars, 10, 1800, true};
  return c;
}

connector::NativePollState poll_state_of(const PollSnapshot& s) { return {s.poll_id, s.counts, s.ended}; }

std::expected<PollSnapshot, YoutubeError> poll_snapshot_from_message(const json::Value& answer,
                                                                     std::size_t option_count, bool closed) {
  const auto id = connector::text_at(answer, "/id");
  const std::string_view trimmed = id ? base::trim(*id) : std::string_view();
  if (trimmed.empty()) return std::unexpected(YoutubeError::Unexpected{"no poll id returned"});
  PollSnapshot s;
  s.poll_id = std::string(trimmed);
  const json::Value* options = connector::find_at(answer, "/snippet/pollDetails/metadata/options");
  // With an options array the tallies follow its length and order, and option_count isn't used.
  // Without one, a new poll of three options gets {0, 0, 0}, while youtube_end_poll passes 0 and
  // gets an empty list, its sign to look up the stored tallies.
  if (options != nullptr && options->is_array()) {
    for (const auto& o : *options) s.counts.push_back(tally_of(o));
  } else {
    s.counts.assign(option_count, 0);
  }
  const auto status = connector::text_at(answer, "/snippet/pollDetails/status");
  // The caller's word that the poll is closed wins over whatever status the answer carries;
  // otherwise "closed" counts in any letter case.
  s.ended = closed || (status && base::ascii_lower(*status) == "closed");
  return s;
}

// The checks that need no network come first, so a poll that can't be posted costs no request. The
// pointers and the spec are taken by value because they must outlive the wait for YouTube's
// answer.
connector::Op<connector::NativePollState> youtube_start_poll(std::shared_ptr<Api> api, std::shared_ptr<LiveCell> live,
                                                           connector::NativePollSpec spec) {
  if (const auto left = api->quota_pause_left()) co_return std::unexpected(rate_limited(*left));
  // Exactly 100 characters still pass. Counting bytes would refuse shorter questions written with
  // accents.
  if (characters(spec.question) > kQuestionChars) {
    co_return std::unexpected(CE::Refused{core::Platform::Youtube, "Question exceeds YouTube " +
                                                                       std::to_string(kQuestionChars) +
                                                                       " character limit."});
  }
  const bool options_fit =
      spec.options.size() >= kMinOptions && spec.options.size() <= kMaxOptions &&
      std::all_of(spec.options.begin(), spec.options.end(),
                  [](const std::string& o) { return characters(o) <= kOptionChars; });
  if (!options_fit) {
    co_return std::unexpected(CE::Refused{
        core::Platform::Youtube, "YouTube polls allow " + std::to_string(kMinOptions) + " to " +
                                     std::to_string(kMaxOptions) + " answers of at most " +
                                     std::to_string(kOptionChars) + " characters."});
  }
  auto chat = current_live_chat_id(*live);
  if (!chat) co_return std::unexpected(std::move(chat.error()));
  json::Value options = json::Value::array();
  for (const auto& o : spec.options) options.push_back({{"optionText", o}});
  json::Value body = {{"snippet",
                       {{"liveChatId", *chat},
                        {"type", "pollEvent"},
                        {"pollDetails", {{"metadata", {{"questionText", spec.question}, {"options", std::move(options)}}}}}}}};
  auto posting = api->send_api_request("POST", "/liveChat/messages", {{"part", "snippet"}}, std::move(body));
  auto answer = co_await std::move(posting);
  if (!answer) co_return std::unexpected(api->connector_error_noting_quota(std::move(answer.error())));
  auto snapshot = poll_snapshot_from_message(*answer, spec.options.size(), false);
  if (!snapshot) co_return std::unexpected(api->connector_error_noting_quota(std::move(snapshot.error())));
  (void)api->store_poll(*snapshot);
  co_return poll_state_of(*snapshot);
}

connector::Op<std::optional<connector::NativePollState>> youtube_end_poll(std::shared_ptr<Api> api,
                                                                         std::string poll_id) {
  if (const auto left = api->quota_pause_left()) co_return std::unexpected(rate_limited(*left));
  connector::http::QueryPairs query = {{"id", poll_id}, {"status", "closed"}, {"part", "snippet"}};
  // The transition has no body; the id and the new status travel in the query.
  auto closing = api->send_api_request("POST", "/liveChat/messages/transition", std::move(query), std::nullopt);
  auto answer = co_await std::move(closing);
  if (!answer) {
    // Only a refusal of a poll already stored as ended counts as success. Other errors, and a
    // refusal of a poll still open or unknown here, are returned as errors.
    if (std::holds_alternative<YoutubeError::Refused>(answer.error())) {
      // Already closed: the stream saw it end first.
      if (auto known = api->latest_poll(poll_id); known && known->ended) {
        co_return std::optional<connector::NativePollState>(poll_state_of(*known));
      }
    }
    co_return std::unexpected(api->connector_error_noting_quota(std::move(answer.error())));
  }
  auto snapshot = poll_snapshot_from_message(*answer, 0, true);
  if (!snapshot) co_return std::unexpected(api->connector_error_noting_quota(std::move(snapshot.error())));
  // Keeps the last known tallies, for example {3, 5}, when the answer brings none. It has to
  // happen before the snapshot is stored, or the empty list would be stored in their place.
  if (snapshot->counts.empty()) {
    if (auto known = api->latest_poll(poll_id); known && !known->counts.empty()) snapshot->counts = known->counts;
  }
  (void)api->store_poll(*snapshot);
  co_return std::optional<connector::NativePollState>(poll_state_of(*snapshot));
}

}  // namespace corvalith::youtube
