/*
 * Drives a poll through its life as plain value changes: a request is checked, a Poll is built at
 * a fixed start time, votes and native counts go in, and the tally, views and chat texts come out.
 * The time is passed in as a number, so expiry is tested without waiting. Results that are texts
 * are compared word for word, because users and chat read them as they stand. The setters' return
 * values matter as much as the state: true means something changed.
 */
#include "core/audience/poll.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

// Flattens either outcome into one string, so that a single comparison covers both: the problem's
// text, or the question and answers joined by "|". It reads them from the returned request, so the
// folded texts are compared, not the input.
std::string check(std::string question, std::vector<std::string> options, std::optional<std::uint32_t> duration = std::nullopt) {
  auto r = validate_poll_request(PollRequest{std::move(question), std::move(options), duration, true});
  if (!r) return to_text(r.error());
  std::string out = r->question;
  for (const auto& o : r->options) out += "|" + o;
  return out;
}

TEST(Poll, RequestCheck) {
  // Each "é" takes two bytes in UTF-8, so this question is 240 bytes but 120 characters. It
  // passes, and one more character fails, which shows that the limit counts characters.
  std::string long_q;
  for (int k = 0; k < 120; ++k) long_q += "é";
  EXPECT_EQ(check(long_q, {"a", "b"}), long_q + "|a|b");
  EXPECT_EQ(check(long_q + "x", {"a", "b"}), "question: ask something 1 to 120 characters long.");
  // White space is folded before the length is measured, so a blank question counts as empty.
  EXPECT_EQ(check(" \t ", {"a", "b"}), "question: ask something 1 to 120 characters long.");
  EXPECT_EQ(check("  What   now? ", {" Yes\n", "No"}), "What now?|Yes|No");
  EXPECT_EQ(check("Q", {"a", "   "}), "options: answer 2 must be 1 to 60 characters.");
  // Answers that differ only in case are duplicates, and the message quotes the later spelling.
  EXPECT_EQ(check("Q", {"Yes", "YES"}), "options: \"YES\" is in the list twice.");
  // The sixth answer is also too long, but the number of answers is checked first and decides the
  // message.
  EXPECT_EQ(check("Q", {"a", "b", "c", "d", "e", std::string(100, 'f')}), "options: give 2 to 5 answers.");
  EXPECT_EQ(check("Q", {"a"}), "options: give 2 to 5 answers.");
  EXPECT_EQ(check("Q", {"a", "b"}, 9), "duration_s: polls run for 10 seconds to 30 minutes.");
  EXPECT_EQ(check("Q", {"a", "b"}, 1801), "duration_s: polls run for 10 seconds to 30 minutes.");
  EXPECT_EQ(check("Q", {"a", "b"}, 10), "Q|a|b");
  EXPECT_EQ(check("Q", {"a", "b"}, 1800), "Q|a|b");
  // Control characters are dropped, and a tab or a run of no-break spaces becomes one plain space.
  EXPECT_EQ(check("\x01 a\u00A0\u00A0b \x7f", {" a\tb ", "c"}, 60), "a b|a b|c");
}

// Builds a poll that starts at 1000 ms without going through the request check. A duration of 10
// seconds therefore closes it at 1000 + 10 * 1000 = 11,000.
Poll poll_of(std::vector<std::string> options, std::optional<std::uint32_t> duration = std::nullopt) {
  return new_poll("p1", PollRequest{"Which map next?", std::move(options), duration, false}, 1000);
}

TEST(Poll, Announcements) {
  EXPECT_EQ(poll_announcement(poll_of({"Ascent", "Bind"}, 90)),
            "Poll: Which map next? Type !vote 1 for Ascent, !vote 2 for Bind. You have 90 seconds.");
  EXPECT_EQ(poll_announcement(poll_of({"A", "B"})), "Poll: Which map next? Type !vote 1 for A, !vote 2 for B. Open until closed.");
  // Only whole minutes are worded as minutes: 60 and 120 are, while 61 and 90 stay in seconds.
  EXPECT_TRUE(poll_announcement(poll_of({"A", "B"}, 60)).ends_with("You have 1 minute."));
  EXPECT_TRUE(poll_announcement(poll_of({"A", "B"}, 120)).ends_with("You have 2 minutes."));
  EXPECT_TRUE(poll_announcement(poll_of({"A", "B"}, 61)).ends_with("You have 61 seconds."));
  EXPECT_TRUE(poll_announcement(poll_of({"A", "B"}, 30)).ends_with("You have 30 seconds."));
}

TEST(Poll, Votes) {
  Poll p = poll_of({"A", "B"}, 10);
  EXPECT_EQ(p.closes_at, 11'000);
  EXPECT_EQ(cast_poll_vote(p, "twitch:1", 1, 2000), VoteOutcome::Counted);
  EXPECT_EQ(cast_poll_vote(p, "twitch:1", 1, 2000), VoteOutcome::Unchanged);
  EXPECT_EQ(cast_poll_vote(p, "twitch:1", 2, 2000), VoteOutcome::Changed);
  EXPECT_EQ(cast_poll_vote(p, "twitch:2", 0, 2000), VoteOutcome::NoSuchOption);
  EXPECT_EQ(cast_poll_vote(p, "twitch:2", 3, 2000), VoteOutcome::NoSuchOption);
  // Answers count from 1 and are stored from 0, so extremes at both ends must be refused and not
  // wrap into a valid index.
  EXPECT_EQ(cast_poll_vote(p, "twitch:2", UINT64_MAX, 2000), VoteOutcome::NoSuchOption);
  // The closing time itself is already too late, even though nobody has set the closed flag.
  EXPECT_EQ(cast_poll_vote(p, "twitch:2", 1, 11'000), VoteOutcome::Closed);
  // The changed vote moved from A to B, so one voter still counts once.
  EXPECT_EQ(tally_poll(p), (std::vector<std::uint64_t>{0, 1}));

  Poll full = poll_of({"A", "B"});
  // Fills the map directly up to its limit; the stored 0 is the index of answer 1.
  for (std::size_t k = 0; k < kMaxPollVoters; ++k) full.votes.emplace("v" + std::to_string(k), 0);
  EXPECT_EQ(cast_poll_vote(full, "new", 1, 0), VoteOutcome::Full);
  // A known voter can still change their answer in a full poll, since that adds no entry.
  EXPECT_EQ(cast_poll_vote(full, "v7", 2, 0), VoteOutcome::Changed);
  close_poll(full);
  // This poll has no closing time, so it is the closed flag alone that refuses the vote.
  EXPECT_EQ(cast_poll_vote(full, "v7", 1, 0), VoteOutcome::Closed);
}

TEST(Poll, NativeCountsPlatformsAndClosing) {
  Poll p = poll_of({"A", "B"});
  // Counts are fitted to the poll's answers: the third is cut here, and a short list is padded
  // with zeros below. Sending the same counts again reports no change.
  EXPECT_TRUE(set_native_poll_counts(p, Platform::Twitch, {5, 3, 9}));
  EXPECT_EQ(p.native_counts[Platform::Twitch], (std::vector<std::uint64_t>{5, 3}));
  EXPECT_FALSE(set_native_poll_counts(p, Platform::Twitch, {5, 3}));
  EXPECT_FALSE(set_native_poll_counts(p, Platform::Twitch, {}));
  Poll three = poll_of({"A", "B", "C"});
  EXPECT_TRUE(set_native_poll_counts(three, Platform::Youtube, {4}));
  EXPECT_EQ(three.native_counts[Platform::Youtube], (std::vector<std::uint64_t>{4, 0, 0}));

  EXPECT_EQ(chat_vote_platforms(p), std::nullopt);
  set_poll_platforms(p, {PlatformPollStatus{Platform::Twitch, PlatformPollMode::Native, "tw-1", PlatformPollState::Active, std::nullopt},
                         PlatformPollStatus{Platform::Kick, PlatformPollMode::Chat, std::nullopt, PlatformPollState::Active, std::nullopt},
                         PlatformPollStatus{Platform::Youtube, PlatformPollMode::Chat, std::nullopt, PlatformPollState::FailedFallback, "needs_scope"}});
  // The mode decides, not the state: YouTube's failed native poll still takes chat votes, while
  // Twitch counts its own.
  EXPECT_EQ(chat_vote_platforms(p), (std::set<Platform>{Platform::Kick, Platform::Youtube}));
  // State and note are compared together, so dropping the note alone is a change. A platform
  // without an entry is never one.
  EXPECT_FALSE(set_poll_platform_state(p, Platform::Youtube, PlatformPollState::FailedFallback, "needs_scope"));
  EXPECT_TRUE(set_poll_platform_state(p, Platform::Youtube, PlatformPollState::FailedFallback, std::nullopt));
  EXPECT_FALSE(set_poll_platform_state(p, Platform::Facebook, PlatformPollState::Ended, std::nullopt));
  EXPECT_EQ(native_polls_to_check(p).size(), 1u);

  EXPECT_TRUE(close_poll(p));
  EXPECT_FALSE(close_poll(p));
  // Closing ends active entries but keeps FailedFallback. The native poll stays on the list to
  // check until its final counts are read or given up.
  EXPECT_EQ(p.platforms[0].state, PlatformPollState::Ended);
  EXPECT_EQ(p.platforms[2].state, PlatformPollState::FailedFallback);
  EXPECT_EQ(native_polls_to_check(p), (std::vector<std::pair<Platform, std::string>>{{Platform::Twitch, "tw-1"}}));
  EXPECT_TRUE(stop_awaiting_final(p, Platform::Twitch));
  EXPECT_FALSE(stop_awaiting_final(p, Platform::Twitch));
  EXPECT_TRUE(native_polls_to_check(p).empty());
}

// Feeds the counts in as Twitch's own and cuts the answers to match, so two counts make a poll of
// two answers.
std::string closed_with(std::vector<std::uint64_t> counts) {
  Poll p = poll_of({"Ascent", "Bind", "Split"});
  p.options.resize(counts.size());
  set_native_poll_counts(p, Platform::Twitch, counts);
  return poll_closed_message(p);
}

TEST(Poll, ResultsAndClosingMessage) {
  EXPECT_EQ(closed_with({0, 0, 0}), "Poll closed: Which map next? Nobody voted.");
  EXPECT_EQ(closed_with({2, 2, 1}), "Poll closed: Which map next? It's a tie between Ascent and Bind (2 votes each).");
  EXPECT_EQ(closed_with({1, 1}), "Poll closed: Which map next? It's a tie between Ascent and Bind (1 vote each).");
  EXPECT_EQ(closed_with({14, 14 - 1, 1}), "Poll closed: Which map next? Winner: Ascent with 14 votes (50%).");
  // The first 29 characters are "Poll closed: Which map next? ", the same in each case.
  EXPECT_EQ(closed_with({1, 0, 0}).substr(29), "Winner: Ascent with 1 vote (100%).");
  // 2 of 3 votes is 66.7%, shown rounded to 67.
  EXPECT_EQ(closed_with({0, 2, 1}).substr(29), "Winner: Bind with 2 votes (67%).");
  EXPECT_EQ(closed_with({1, 0}).substr(29), "Winner: Ascent with 1 vote (100%).");
  // The sum would wrap to 0 here; the total has to stop at the maximum for the share to come out
  // as 100%.
  EXPECT_EQ(closed_with({UINT64_MAX, 1}).substr(29), "Winner: Ascent with 18446744073709551615 votes (100%).");

  Poll p = poll_of({"A", "B"});
  cast_poll_vote(p, "k:1", 2, 1000);
  // Chat and native votes are added per answer, and the total again stays at the maximum.
  set_native_poll_counts(p, Platform::Youtube, {UINT64_MAX, 0});
  PollView v = poll_results(p);
  EXPECT_EQ(v.total, UINT64_MAX);
  EXPECT_EQ(v.leaders, (std::vector<std::size_t>{0}));
  // The written text, members in their order: a parsed value would sort them.
  EXPECT_EQ(json::to_text(v),
            R"({"id":"p1","question":"Which map next?","options":[{"text":"A","votes":18446744073709551615},)"
            R"({"text":"B","votes":1}],"total":18446744073709551615,"started_at":1000,"ends_at":null,"closed":false,)"
            R"("leaders":[0]})");
  // An empty platform list is left out of the text above. With an entry it appears, and the
  // entry's unset note is left out, unlike ends_at, which is written as null.
  set_poll_platforms(p, {PlatformPollStatus{Platform::Twitch, PlatformPollMode::Native, "x", PlatformPollState::Active, std::nullopt}});
  EXPECT_TRUE(json::to_text(poll_results(p))
                  .ends_with(R"("leaders":[0],"platforms":[{"platform":"twitch","mode":"native","external_id":"x","state":"active"}]})"))
      << json::to_text(poll_results(p));
}

}  // namespace
}  // namespace corvalith::core
