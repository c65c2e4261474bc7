// Polls: one question with two to five answers, run natively on platforms
// that can and as a chat poll ("!vote 2") elsewhere; the results add chat
// votes to the platforms' own counts. The caller keeps the running poll and
// passes the time in.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

struct PollRequest {
  std::string question;
  std::vector<std::string> options;  // answer n is options[n - 1]
  std::optional<std::uint32_t> duration_s;  // none: open until ended
  bool chat_fallback = false;
  bool operator==(const PollRequest&) const = default;
};
CORVALITH_JSON_RECORD(PollRequest);

enum class PlatformPollMode : std::uint8_t { Native, Chat };
CORVALITH_JSON_ENUM(PlatformPollMode);
enum class PlatformPollState : std::uint8_t { Active, Ended, FailedFallback };
CORVALITH_JSON_ENUM(PlatformPollState);

// How the poll runs on one platform.
struct PlatformPollStatus {
  Platform platform = Platform::Twitch;
  PlatformPollMode mode = PlatformPollMode::Chat;
  std::optional<std::string> external_id;  // the platform's own poll
  PlatformPollState state = PlatformPollState::Active;
  std::optional<std::string> note;  // why it runs as it does
  bool operator==(const PlatformPollStatus&) const = default;
};
CORVALITH_JSON_RECORD(PlatformPollStatus);

inline constexpr std::size_t kMaxPollVoters = 200'000;

struct Poll {
  std::string id;
  std::string question;
  std::vector<std::string> options;
  std::optional<std::int64_t> closes_at;
  std::int64_t started_at = 0;
  bool closed = false;
  std::vector<PlatformPollStatus> platforms;
  std::map<std::string, std::size_t, std::less<>> votes;  // voter key to answer index
  std::map<Platform, std::vector<std::uint64_t>> native_counts;
  std::set<Platform> awaiting_final;  // native polls ended by closing, final counts not yet read
};

struct PollOptionView {
  std::string text;
  std::uint64_t votes = 0;
  bool operator==(const PollOptionView&) const = default;
};
CORVALITH_JSON_RECORD(PollOptionView);

struct PollView {
  std::string id;
  std::string question;
  std::vector<PollOptionView> options;
  std::uint64_t total = 0;
  std::int64_t started_at = 0;
  std::optional<std::int64_t> ends_at;
  bool closed = false;
  std::vector<std::size_t> leaders;  // answers with the most votes; empty while none has one
  std::vector<PlatformPollStatus> platforms;  // left out when empty
  bool operator==(const PollView&) const = default;
};
CORVALITH_JSON_RECORD(PollView);

enum class VoteOutcome : std::uint8_t { Counted, Changed, Unchanged, Closed, NoSuchOption, Full };

// The request with its texts' white space folded, or the text for the user.
// What is wrong with a poll request.
namespace poll_problem {
struct Question {};                              // "question: ask something 1 to 120 characters long."
struct AnswerCount {};                           // "options: give 2 to 5 answers."
struct AnswerLength { std::size_t number = 0; };  // "options: answer 3 must be 1 to 60 characters."
struct RepeatedAnswer { std::string answer; };   // "options: "YES" is in the list twice."
struct Duration {};                              // "duration_s: polls run for 10 seconds to 30 minutes."
}  // namespace poll_problem
struct PollProblem : std::variant<poll_problem::Question, poll_problem::AnswerCount, poll_problem::AnswerLength,
                                  poll_problem::RepeatedAnswer, poll_problem::Duration> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const PollProblem& problem);

[[nodiscard]] std::expected<PollRequest, PollProblem> validate_poll_request(const PollRequest& request);
Poll new_poll(std::string id, const PollRequest& request, std::int64_t now_ms);
void set_poll_platforms(Poll& poll, std::vector<PlatformPollStatus> platforms);
std::string poll_announcement(const Poll& poll);
// `answer` counts from 1, as typed after "!vote".
VoteOutcome cast_poll_vote(Poll& poll, std::string_view voter_key, std::uint64_t answer, std::int64_t now_ms);
bool set_native_poll_counts(Poll& poll, Platform platform, std::vector<std::uint64_t> counts);
bool set_poll_platform_state(Poll& poll, Platform platform, PlatformPollState state, std::optional<std::string> note);
// None when the poll has no platform entries (then every platform votes in chat).
std::optional<std::set<Platform>> chat_vote_platforms(const Poll& poll);
std::vector<std::pair<Platform, std::string>> native_polls_to_check(const Poll& poll);
bool stop_awaiting_final(Poll& poll, Platform platform);
bool close_poll(Poll& poll);
std::vector<std::uint64_t> tally_poll(const Poll& poll);
PollView poll_results(const Poll& poll);
std::string poll_closed_message(const Poll& poll);

}  // namespace corvalith::core
