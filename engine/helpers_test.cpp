/*
 * Tests the shared helpers together with the pruning of transcripts and the limiter of
 * authentication failures. The pruning and the limiter get the current time as an argument, so
 * their age limits are checked at exact moments without waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "base/json/json.hpp"

#include "engine/auth_limiter.hpp"
#include "engine/helpers.hpp"
#include "engine/transcripts.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

TEST(Helpers, EncodeGroupOrder) {
  std::vector<std::string> groups = {"light", "x", "main", "vertical", "twitch_eb"};
  std::sort(groups.begin(), groups.end(), encode_group_before);
  EXPECT_EQ(groups, (std::vector<std::string>{"main", "vertical", "twitch_eb", "x", "light"}));
}

TEST(Helpers, NameOrderIgnoresCase) {
  // Plain byte order puts "Beta" first, as 'B' is 66 and 'a' is 97; the next two checks show the
  // helper turning that round.
  EXPECT_TRUE(std::string_view("Beta") < std::string_view("alpha"));
  EXPECT_FALSE(name_before_ignoring_case("Beta", "alpha"));
  EXPECT_TRUE(name_before_ignoring_case("alpha", "Beta"));
  // After lowercasing, "ab" is a prefix of "abc", and the shorter text comes first.
  EXPECT_TRUE(name_before_ignoring_case("ab", "AbC"));
}

TEST(Transcripts, OlderThan31DaysArePruned) {
  store::testing::TempFolder dir;
  // Only the first name is both a well-formed day and old enough. The others are recent enough,
  // lack a zero in the month, have another extension or are no day at all.
  for (const char* name : {"2026-02-27.jsonl", "2026-02-28.jsonl", "2026-03-30.jsonl", "2026-2-27.jsonl",
                           "2026-02-27.json", "notes.txt"}) {
    std::ofstream(dir.path() / name) << "x";
  }
  const std::int64_t march_31_2026_noon = 1'774'958'400'000;
  // 31 days before 31 March 2026 is 28 February, so that day's file is the oldest one kept and the
  // file of the 27th goes.
  EXPECT_EQ(transcript_day_name(march_31_2026_noon - kTranscriptKeepMs), "2026-02-28.jsonl");
  EXPECT_EQ(prune_transcripts(dir.path(), march_31_2026_noon), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "2026-02-27.jsonl"));
  for (const char* kept : {"2026-02-28.jsonl", "2026-2-27.jsonl", "2026-02-27.json", "notes.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.path() / kept)) << kept;
  }
  // A folder that doesn't exist counts as nothing pruned.
  EXPECT_EQ(prune_transcripts(dir.path() / "missing", march_31_2026_noon), 0u);
}

TEST(AuthFailureLimiter, TwentyFailuresInAMinuteBlockUntilTheyAgeOut) {
  using namespace std::chrono_literals;
  AuthFailureLimiter limiter;
  const auto t0 = AuthFailureLimiter::Clock::time_point{} + 1h;
  // Failures at 0 s to 18 s, nineteen in all: one short of the limit.
  for (int i = 0; i < 19; ++i) limiter.record_failure("10.0.0.2", t0 + i * 1s);
  EXPECT_FALSE(limiter.is_blocked("10.0.0.2", t0 + 19s));
  limiter.record_failure("10.0.0.2", t0 + 19s);
  EXPECT_TRUE(limiter.is_blocked("10.0.0.2", t0 + 19s));
  EXPECT_FALSE(limiter.is_blocked("10.0.0.3", t0 + 19s));
  // At 59 s the failure from t0 still counts and the total is 20; one second later it is out and
  // 19 remain.
  EXPECT_TRUE(limiter.is_blocked("10.0.0.2", t0 + 59s));
  EXPECT_FALSE(limiter.is_blocked("10.0.0.2", t0 + 60s));  // the first failure has aged out
  // Joins the 19 that are left and makes 20 again, so the block returns after a single failure.
  limiter.record_failure("10.0.0.2", t0 + 60s);
  EXPECT_TRUE(limiter.is_blocked("10.0.0.2", t0 + 60s));
}

TEST(AuthFailureLimiter, KeepsABoundedNumberOfClients) {
  using namespace std::chrono_literals;
  AuthFailureLimiter limiter;
  const auto t0 = AuthFailureLimiter::Clock::time_point{} + 1h;
  // Fills the limiter to its cap with clients that failed once at t0; by t0 + 61s those failures
  // are over a minute old.
  for (std::size_t i = 0; i < kAuthFailureClientsKept; ++i) limiter.record_failure("old-" + std::to_string(i), t0);
  for (int i = 0; i < 20; ++i) limiter.record_failure("busy", t0 + 61s);
  EXPECT_EQ(limiter.clients(), 1u);  // the quiet ones made room
  EXPECT_TRUE(limiter.is_blocked("busy", t0 + 61s));
  // All of these fail at the same moment, so none has aged out and the cap has to hold by itself.
  for (std::size_t i = 0; i < kAuthFailureClientsKept + 100; ++i) limiter.record_failure("new-" + std::to_string(i), t0 + 62s);
  EXPECT_LE(limiter.clients(), kAuthFailureClientsKept);
  EXPECT_EQ(&auth_failure_limiter(), &auth_failure_limiter());
}

TEST(Helpers, CustomDomainProofAndTheUploadSchema) {
  auto v = [](std::string_view t) { return json::parse_value(t).value(); };
  // One match, then a miss for each condition: a proof that is no object, a body that is an array,
  // and a status other than 409.
  EXPECT_TRUE(custom_domain_needs_proof(409, v(R"({"proof":{"txt":"x"}})")));
  EXPECT_FALSE(custom_domain_needs_proof(409, v(R"({"proof":"x"})")));
  EXPECT_FALSE(custom_domain_needs_proof(409, v(R"([{"proof":{}}])")));
  EXPECT_FALSE(custom_domain_needs_proof(400, v(R"({"proof":{}})")));
  EXPECT_EQ(json::value_to_text(binary_string_schema()), R"({"format":"binary","type":"string"})");
}

}  // namespace
}  // namespace corvalith::engine
