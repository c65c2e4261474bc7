/*
 * Carries a poll from request to closing message. validate_poll_request returns a cleaned copy,
 * new_poll turns that into a Poll, and the other functions read or change that one object, with
 * the current time passed in as milliseconds where it matters. Votes come from two sources kept
 * apart: one option index per chat voter, and one list of counts per platform with a native poll.
 * tally_poll adds them, and the view and closing message build on its result. Closing a poll still
 * leaves native polls waiting for their final counts until stop_awaiting_final is called.
 */
#include "core/audience/poll.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/overload.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/text/number_words.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

CORVALITH_JSON_RECORD_FORM(PollRequest, "PollRequest", field("question", &PollRequest::question),
                           field("options", &PollRequest::options), field("duration_s", &PollRequest::duration_s),
                           field("chat_fallback", &PollRequest::chat_fallback, json::kDefault))
CORVALITH_JSON_ENUM_FORM(PlatformPollMode, "native", "chat")
CORVALITH_JSON_ENUM_FORM(PlatformPollState, "active", "ended", "failed_fallback")
CORVALITH_JSON_RECORD_FORM(PlatformPollStatus, "PlatformPollStatus", field("platform", &PlatformPollStatus::platform),
                           field("mode", &PlatformPollStatus::mode),
                           field("external_id", &PlatformPollStatus::external_id, json::kSkipNone),
                           field("state", &PlatformPollStatus::state),
                           field("note", &PlatformPollStatus::note, json::kSkipNone))
CORVALITH_JSON_RECORD_FORM(PollOptionView, "PollOptionView", field("text", &PollOptionView::text),
                           field("votes", &PollOptionView::votes))
CORVALITH_JSON_RECORD_FORM(PollView, "PollView", field("id", &PollView::id), field("question", &PollView::question),
                           field("options", &PollView::options), field("total", &PollView::total),
                           field("started_at", &PollView::started_at), field("ends_at", &PollView::ends_at),
                           field("closed", &PollView::closed), field("leaders", &PollView::leaders),
                           field("platforms", &PollView::platforms, json::kDefault | json::kSkipEmpty))

namespace {

// Adds but stays at the maximum on overflow. The builtin stores the wrapped sum, which would turn
// a huge count into a small one and change the winner, so it is overwritten.
void add(std::uint64_t& to, std::uint64_t n) {
  if (__builtin_add_overflow(to, n, &to)) to = UINT64_MAX;
}

std::string vote_text(std::uint64_t n) { return format_count_words(n, "vote", "votes"); }

// The pointer leads into poll.platforms and is good only until that list is replaced; null means
// the platform is not listed.
PlatformPollStatus* entry_of(Poll& poll, Platform p) {
  for (auto& e : poll.platforms) {
    if (e.platform == p) return &e;
  }
  return nullptr;
}

// Questions and answers are one line: control characters count as white space.
std::string one_line(std::string_view text) { return base::collapse_white_space(base::controls_to_spaces(text)); }

}  // namespace

std::string to_text(const PollProblem& problem) {
  using namespace poll_problem;
  // std::visit needs one return type from every branch, so those returning a plain literal name
  // std::string themselves.
  return std::visit(
      base::Overload{
          [](const Question&) -> std::string { return "question: ask something 1 to 120 characters long."; },
          [](const AnswerCount&) -> std::string { return "options: give 2 to 5 answers."; },
          [](const AnswerLength& p) { return fmt::format("options: answer {} must be 1 to 60 characters.", p.number); },
          [](const RepeatedAnswer& p) { return fmt::format("options: \"{}\" is in the list twice.", p.answer); },
          [](const Duration&) -> std::string { return "duration_s: polls run for 10 seconds to 30 minutes."; },
      },
      static_cast<const PollProblem::variant&>(problem));
}

// Reports the first problem found, in the order question, number of answers, each answer,
// duration. Callers must go on with the returned copy, since the request itself keeps its
// uncleaned text.
std::expected<PollRequest, PollProblem> validate_poll_request(const PollRequest& request) {
  PollRequest out;
  out.question = one_line(request.question);
  const auto q = base::count_chars(out.question);
  if (q == 0 || q > 120) return std::unexpected(poll_problem::Question{});
  if (request.options.size() < 2 || request.options.size() > 5) return std::unexpected(poll_problem::AnswerCount{});
  std::vector<std::string> lowered;
  for (std::size_t n = 0; n < request.options.size(); ++n) {
    std::string answer = one_line(request.options[n]);
    const auto len = base::count_chars(answer);
    if (len == 0 || len > 60) return std::unexpected(poll_problem::AnswerLength{n + 1});
    // Answers are compared in lower case but kept as typed: "Yes" followed by "yes " is a repeat,
    // reported as "yes".
    std::string low = base::to_lower(answer);
    if (std::find(lowered.begin(), lowered.end(), low) != lowered.end())
      return std::unexpected(poll_problem::RepeatedAnswer{std::move(answer)});
    lowered.push_back(std::move(low));
    out.options.push_back(std::move(answer));
  }
  // No duration at all is valid and gives a poll that stays open until it is closed; 10 and 1800
  // seconds are both allowed.
  if (request.duration_s && (*request.duration_s < 10 || *request.duration_s > 1800))
    return std::unexpected(poll_problem::Duration{});
  out.duration_s = request.duration_s;
  out.chat_fallback = request.chat_fallback;
  return out;
}

// Copies the request without checking it, so it should be one that validate_poll_request returned.
Poll new_poll(std::string id, const PollRequest& request, std::int64_t now) {
  Poll p;
  p.id = std::move(id);
  p.question = request.question;
  p.options = request.options;
  p.started_at = now;
  if (request.duration_s) {
    std::int64_t at = 0;
    // Seconds become milliseconds: 60 seconds from now = 5,000 closes at 65,000. A sum too large
    // for 64 bits becomes the latest possible time instead of wrapping into the past.
    if (__builtin_add_overflow(now, static_cast<std::int64_t>(*request.duration_s) * 1000, &at)) at = INT64_MAX;
    p.closes_at = at;
  }
  return p;
}

void set_poll_platforms(Poll& poll, std::vector<PlatformPollStatus> platforms) { poll.platforms = std::move(platforms); }

std::string poll_announcement(const Poll& poll) {
  std::string answers;
  for (std::size_t n = 0; n < poll.options.size(); ++n) {
    if (n > 0) answers += ", ";
    // Numbers start at 1, matching what cast_poll_vote expects as the answer.
    answers += fmt::format("!vote {} for {}", n + 1, poll.options[n]);
  }
  std::string text = fmt::format("Poll: {} Type {}.", poll.question, answers);
  if (!poll.closes_at) return text + " Open until closed.";
  std::int64_t d = 0;
  // When the difference does not fit, the order of the two times tells whether it was hugely
  // negative, giving 0, or hugely positive, giving the maximum. The next line raises ordinary
  // negative differences to 0.
  if (__builtin_sub_overflow(*poll.closes_at, poll.started_at, &d)) d = *poll.closes_at < poll.started_at ? 0 : INT64_MAX;
  d = std::max<std::int64_t>(d, 0);
  const std::int64_t s = d / 1000;
  std::string duration;
  // Only whole minutes are told in minutes: 90,000 ms reads "90 seconds", 60,000 "1 minute" and
  // 120,000 "2 minutes".
  if (d < 60'000 || s % 60 != 0) {
    duration = fmt::format("{} seconds", s);
  } else {
    duration = fmt::format("{} minute{}", d / 60'000, s >= 60 && s < 120 ? "" : "s");
  }
  return text + " You have " + duration + ".";
}

VoteOutcome cast_poll_vote(Poll& poll, std::string_view voter_key, std::uint64_t answer, std::int64_t now) {
  // The end time counts even before close_poll has run, and a vote at exactly closes_at is too
  // late.
  if (poll.closed || (poll.closes_at && now >= *poll.closes_at)) return VoteOutcome::Closed;
  if (answer == 0 || answer > poll.options.size()) return VoteOutcome::NoSuchOption;
  const std::size_t index = static_cast<std::size_t>(answer - 1);
  // Known voters are handled before the limit below, so they can still change their answer when
  // the poll is full.
  if (auto it = poll.votes.find(voter_key); it != poll.votes.end()) {
    if (it->second == index) return VoteOutcome::Unchanged;
    it->second = index;
    return VoteOutcome::Changed;
  }
  if (poll.votes.size() >= kMaxPollVoters) return VoteOutcome::Full;
  poll.votes.emplace(std::string(voter_key), index);
  return VoteOutcome::Counted;
}

bool set_native_poll_counts(Poll& poll, Platform platform, std::vector<std::uint64_t> counts) {
  // An empty reading is ignored, so the last known counts stand.
  if (counts.empty() && !poll.options.empty()) return false;
  std::vector<std::uint64_t> fitted(poll.options.size(), 0);
  // Fits the list to the options: with three options, {4, 2} becomes {4, 2, 0}, and counts beyond
  // the third are dropped. Fitting first lets the comparison below spot an unchanged reading.
  std::copy_n(counts.begin(), std::min(counts.size(), fitted.size()), fitted.begin());
  const auto it = poll.native_counts.find(platform);
  if (it != poll.native_counts.end() && it->second == fitted) return false;
  // Replaces the platform's earlier counts instead of adding to them, so each reading must be a
  // full total, not an increase.
  poll.native_counts.insert_or_assign(platform, std::move(fitted));
  return true;
}

// Returns true only when something changed. The note is replaced along with the state, so passing
// none clears an earlier one.
bool set_poll_platform_state(Poll& poll, Platform platform, PlatformPollState state, std::optional<std::string> note) {
  PlatformPollStatus* e = entry_of(poll, platform);
  if (e == nullptr) return false;
  if (e->state == state && e->note == note) return false;
  e->state = state;
  e->note = std::move(note);
  return true;
}

std::optional<std::set<Platform>> chat_vote_platforms(const Poll& poll) {
  // No value means that no platforms were set; an empty set means that some were, but none takes
  // votes in chat. Callers must keep the two apart.
  if (poll.platforms.empty()) return std::nullopt;
  std::set<Platform> out;
  for (const auto& e : poll.platforms) {
    if (e.mode == PlatformPollMode::Chat) out.insert(e.platform);
  }
  return out;
}

std::vector<std::pair<Platform, std::string>> native_polls_to_check(const Poll& poll) {
  std::vector<std::pair<Platform, std::string>> out;
  for (const auto& e : poll.platforms) {
    if (e.mode != PlatformPollMode::Native || !e.external_id) continue;
    // Once closed, a native poll is no longer Active, so awaiting_final is what keeps it listed
    // until its last counts are in.
    if (e.state == PlatformPollState::Active || poll.awaiting_final.contains(e.platform))
      out.emplace_back(e.platform, *e.external_id);
  }
  return out;
}

bool stop_awaiting_final(Poll& poll, Platform platform) { return poll.awaiting_final.erase(platform) > 0; }

bool close_poll(Poll& poll) {
  // A second call changes nothing, so platforms already taken off awaiting_final are not put back.
  if (poll.closed) return false;
  poll.closed = true;
  for (auto& e : poll.platforms) {
    // Must run before the state is set to Ended below, because it looks for polls that are still
    // Active; the other way round, no final counts would be awaited.
    if (e.mode == PlatformPollMode::Native && e.state == PlatformPollState::Active && e.external_id)
      poll.awaiting_final.insert(e.platform);
    if (e.state == PlatformPollState::Active) e.state = PlatformPollState::Ended;
  }
  return true;
}

std::vector<std::uint64_t> tally_poll(const Poll& poll) {
  std::vector<std::uint64_t> counts(poll.options.size(), 0);
  for (const auto& [key, index] : poll.votes) {
    // An index outside the options is skipped, which keeps the write inside counts.
    if (index < counts.size()) add(counts[index], 1);
  }
  for (const auto& [platform, list] : poll.native_counts) {
    for (std::size_t k = 0; k < std::min(list.size(), counts.size()); ++k) add(counts[k], list[k]);
  }
  return counts;
}

PollView poll_results(const Poll& poll) {
  const auto counts = tally_poll(poll);
  PollView v;
  v.id = poll.id;
  v.question = poll.question;
  v.started_at = poll.started_at;
  v.ends_at = poll.closes_at;
  v.closed = poll.closed;
  v.platforms = poll.platforms;
  std::uint64_t top = 0;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    v.options.push_back(PollOptionView{poll.options[k], counts[k]});
    add(v.total, counts[k]);
    top = std::max(top, counts[k]);
  }
  // Without this test a poll with no votes would list every option as a leader, all level at 0.
  // Leaders are indexes from 0, unlike the numbers viewers type.
  if (top > 0) {
    for (std::size_t k = 0; k < counts.size(); ++k) {
      if (counts[k] == top) v.leaders.push_back(k);
    }
  }
  return v;
}

std::string poll_closed_message(const Poll& poll) {
  const PollView v = poll_results(poll);
  // Past this point at least one option has votes, so leaders is not empty and front() is valid
  // below. It also keeps the division from dividing by zero.
  if (v.total == 0) return fmt::format("Poll closed: {} Nobody voted.", poll.question);
  if (v.leaders.size() == 1) {
    const auto& lead = v.options[v.leaders.front()];
    // Whole-number percent, halves up; 128 bits keep count × 100 exact.
    const auto p = static_cast<std::uint64_t>((static_cast<unsigned __int128>(lead.votes) * 100 + v.total / 2) / v.total);
    return fmt::format("Poll closed: {} Winner: {} with {} ({}%).", poll.question, lead.text, vote_text(lead.votes), p);
  }
  std::string names;
  for (std::size_t k = 0; k < v.leaders.size(); ++k) {
    if (k > 0) names += " and ";
    names += v.options[v.leaders[k]].text;
  }
  // Tied leaders have equal counts, so the first one's votes stand for each.
  return fmt::format("Poll closed: {} It's a tie between {} ({} each).", poll.question, names,
                     vote_text(v.options[v.leaders.front()].votes));
}

}  // namespace corvalith::core
