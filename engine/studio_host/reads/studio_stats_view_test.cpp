#include "engine/studio_host/reads/studio_stats_view.hpp"

#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/manual_clock.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using core::HealthRating;
using core::HealthVerdict;

// Dereferences the parse result unchecked, so the text given must be valid JSON.
json::Value doc(std::string_view text) { return *json::parse_value(text); }

// Compares whole documents as text, so a member added where none belongs fails a case just as a
// wrong value does. The members of each expected text stand in alphabetical order, which is how
// the document is written out; a new case must keep to that.
TEST(StudioStatsView, TheEngineAddsWhatItKnowsWhereTheDocumentHasRoom) {
  const HealthVerdict great{.score = 95, .verdict = HealthRating::Great};
  const HealthVerdict shaky{.score = 60, .verdict = HealthRating::Shaky, .reason = "the upload is struggling",
                            .detail = "Lower the bitrate."};
  // One row: the Studio's document, what the engine adds, and the exact text wanted afterwards.
  // Fields left out of `add` keep their defaults, so a row names only what it is about.
  struct Case {
    const char* name;
    std::string stats;
    StatsAdditions add;
    std::string want;
  };
  // The numbers sit on the edges of the rules. Trouble at 1 of 3 caps the score but 3 of 3
  // doesn't, a size of 0.05 rounds up to 0.1 while a draining 0.04 becomes 0.0, and an infinite
  // time is written as null. Places that hold an array or null where an object belongs stay as
  // they were.
  const Case cases[] = {
      {"one of three destinations failed: held to 75, the word kept", "{}",
       {.health = great, .destinations = 3, .troubled = 1},
       R"({"health":{"score":75,"verdict":"great"}})"},
      {"a score under 75 stays", "{}", {.health = shaky, .destinations = 2, .troubled = 1},
       R"({"health":{"detail":"Lower the bitrate.","reason":"the upload is struggling","score":60,"verdict":"shaky"}})"},
      {"every destination failed: the score stays and the stream failed", R"({"stream":{"active":true}})",
       {.health = great, .destinations = 3, .troubled = 3, .failure = "Twitch refused the key."},
       R"({"health":{"score":95,"verdict":"great"},"stream":{"active":false,"error":"Twitch refused the key.",)"
       R"("reconnecting":false,"upload_struggling":false}})"},
      {"no destination states", "{}", {.health = great},
       R"({"health":{"score":95,"verdict":"great"}})"},
      {"no verdict, no health", "{}", {.destinations = 3, .troubled = 1}, "{}"},
      {"struggled 30 s ago", R"({"engine":{"missed_recent":{"upload_trouble":false}},"stream":{}})",
       {.upload_struggling = false, .upload_trouble = true},
       R"({"engine":{"missed_recent":{"upload_trouble":true}},"stream":{"upload_struggling":false}})"},
      {"no missed frames object, no stream object", R"({"engine":{"missed_recent":[]},"stream":null})",
       {.upload_struggling = true, .upload_trouble = true}, R"({"engine":{"missed_recent":[]},"stream":null})"},
      {"a delay drains", R"({"stream":{"delay_mb":1}})",
       {.draining = studio::HostOutputStats{.seconds = 12.4, .megabytes = 3.26}},
       R"({"delay":{"draining":true,"mb":3.3,"remaining_s":12.0},"stream":{"delay_mb":1,"upload_struggling":false}})"},
      {"the delay holds data", R"({"stream":{"delay_mb":2.04}})", {},
       R"({"delay":{"draining":false,"mb":2.0,"remaining_s":0.0},"stream":{"delay_mb":2.04,"upload_struggling":false}})"},
      {"a small delay rounds up", R"({"stream":{"delay_mb":0.05}})", {},
       R"({"delay":{"draining":false,"mb":0.1,"remaining_s":0.0},"stream":{"delay_mb":0.05,"upload_struggling":false}})"},
      {"the delay is empty", R"({"stream":{"delay_mb":0}})", {},
       R"({"stream":{"delay_mb":0,"upload_struggling":false}})"},
      {"a delay size that is no number", R"({"stream":{"delay_mb":"3"}})", {},
       R"({"stream":{"delay_mb":"3","upload_struggling":false}})"},
      {"a drain time that isn't finite", "{}",
       {.draining = studio::HostOutputStats{.seconds = std::numeric_limits<double>::infinity(), .megabytes = 0.04}},
       R"({"delay":{"draining":true,"mb":0.0,"remaining_s":null}})"},
      {"a failure beside a reconnect reason: the failure only", R"({"stream":{"reconnecting":true}})",
       {.failure = "All failed.", .reconnect_reason = "Retrying YouTube."},
       R"({"stream":{"active":false,"error":"All failed.","reconnecting":false,"upload_struggling":false}})"},
      {"reconnecting", R"({"stream":{"active":true}})", {.reconnect_reason = "Retrying YouTube."},
       R"({"stream":{"active":true,"reconnecting":true,"reconnecting_reason":"Retrying YouTube.",)"
       R"("upload_struggling":false}})"},
      {"a document that is no object comes back as it came", "[1]",
       {.health = great, .upload_trouble = true, .draining = studio::HostOutputStats{.seconds = 3}, .failure = "x"},
       "[1]"},
  };
  for (const auto& c : cases) {
    // Parsed anew for each row, because the additions are written into the document in place.
    auto stats = doc(c.stats);
    add_engine_view(stats, c.add);
    EXPECT_EQ(json::value_to_text(stats), c.want) << c.name;
  }
}

// Each row is judged against both windows, so a problem 30 s old must fail the 10 s window and
// pass the 60 s one. The rows with a group check that either record alone is enough, whichever of
// the two is older.
TEST(StudioStatsView, TheUploadStruggledWithinTheWindowOfAnyGroupElseTheMainStream) {
  constexpr std::int64_t kNow = 1'700'000'000'000;
  // The same instant as an unsigned number, the type in which the records keep their times.
  constexpr std::uint64_t kAt = kNow;
  struct Case {
    const char* name;
    std::uint64_t main;
    // Absent means that no group is recorded at all, which differs from a group whose last problem
    // is old.
    std::optional<std::uint64_t> group;
    bool within_10s;
    bool within_60s;
  };
  // In the first row the time is 0, which lies so far before now that neither window reaches it.
  // In the last the time is 90 s ahead, giving an age of -90000 ms, which counts as recent in
  // both.
  const Case cases[] = {
      {"never", 0, std::nullopt, false, false},
      {"30 s ago", kAt - 30'000, std::nullopt, false, true},
      {"61 s ago", kAt - 61'000, std::nullopt, false, false},
      {"the main stream's is old, a group's 5 s ago", kAt - 120'000, kAt - 5'000, true, true},
      {"a group's is old, the main stream's 5 s ago", kAt - 5'000, kAt - 120'000, true, true},
      {"later than now", kAt + 90'000, std::nullopt, true, true},
  };
  for (const auto& c : cases) {
    // Fresh records for each row, so a group set by one row can't make a later one pass.
    LiveWatchRecords records;
    records.auto_quality_main.update([&](core::AutoQualityState& s) { s.last_problem_at = c.main; });
    // "main" is merely a key in the map of groups here; the main stream's own record is the
    // separate one set above.
    if (c.group) records.auto_quality_groups.update([&](auto& groups) { groups["main"].last_problem_at = *c.group; });
    EXPECT_EQ(upload_struggled_within(records, kNow, kStrugglingWindowMs), c.within_10s) << c.name;
    EXPECT_EQ(upload_struggled_within(records, kNow, kTroubleWindowMs), c.within_60s) << c.name;
  }
}

// Answers from two public members that a test may change between requests; the other overrides do
// the least their signatures allow.
class StatsHost final : public studio::StudioHost {
 public:
  std::string debug_form() const override { return "StatsHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return drain; }
  async::Task<void> stop_output_workers() override { co_return; }
  // Returns a copy of the member, so what the engine writes into its document doesn't leak into
  // the next answer.
  studio::HostTask<json::Value> stats() override { co_return answer; }
  json::Value answer;
  std::optional<studio::HostOutputStats> drain;
};

// Puts the manual clock in place before the base set-up runs and the host after it, as the host is
// handed to the engine itself.
class StudioStats : public testing::EngineTest {
 protected:
  void SetUp() override {
    clock_ = manual_;
    manual_->set(1'700'000'000'000);
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
  }
  std::shared_ptr<testing::ManualClock> manual_ = std::make_shared<testing::ManualClock>();
  std::shared_ptr<StatsHost> host_ = std::make_shared<StatsHost>();
};

// Follows one request from the records to the answer, then repeats it to show which effects happen
// again and which don't.
TEST_F(StudioStats, TheViewCarriesTheEngineRecordsAndTellsANewLoopOnce) {
  engine_->live_watch().health_verdict.set(HealthVerdict{.score = 88, .verdict = HealthRating::Good});
  // 20 s before the manual clock's time: outside the 10 s window and inside the 60 s one, so the
  // two upload flags must come out different.
  engine_->live_watch().auto_quality_main.update(
      [](core::AutoQualityState& s) { s.last_problem_at = 1'700'000'000'000 - 20'000; });
  // Both figures round upwards from a half: 4.5 s is answered as 5.0, and 1.25 MB becomes 12.5,
  // then 13, then 1.3.
  host_->drain = studio::HostOutputStats{.seconds = 4.5, .megabytes = 1.25};
  host_->answer = doc(R"({"engine":{"missed_recent":{"upload_trouble":false}},"stream":{"active":false},)"
                      R"("sidechain_cycles":[{"source":"Music","key":"Mic"}]})");
  // Subscribed before the first request, or the notice sent by it would be missed.
  auto live = engine_->bus().subscribe_live();

  // The second pass must give the same answer yet add no second notice.
  for (int i = 0; i < 2; ++i) {
    auto stats = run(studio_stats(*engine_));
    ASSERT_TRUE(stats) << to_text(stats.error());
    EXPECT_EQ(json::value_to_text((*stats)["health"]), R"({"score":88,"verdict":"good"})");
    EXPECT_EQ((*stats)["engine"]["missed_recent"]["upload_trouble"], json::Value(true));
    EXPECT_EQ((*stats)["stream"]["upload_struggling"], json::Value(false));
    EXPECT_EQ(json::value_to_text((*stats)["delay"]), R"({"draining":true,"mb":1.3,"remaining_s":5.0})");
  }
  EXPECT_EQ(live.pending(), 1U) << "a loop that stays is told once";
  // Takes the only notice off the subscription, so the later counts start from 0.
  auto frame = run(live.recv());
  ASSERT_TRUE(frame);
  const auto notice = doc(**frame)["data"];
  EXPECT_EQ(notice["key"], json::Value("sidechain-cycle"));
  EXPECT_EQ(notice["level"], json::Value("warn"));
  EXPECT_EQ(notice["message"], json::Value("Sidechain loop between Music and Mic was broken"));

  // A document that is no object comes back as it came and forgets the loops,
  // so the loop is told again when it comes back.
  const auto looped = host_->answer;
  host_->answer = json::Value();
  auto plain = run(studio_stats(*engine_));
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->is_null());
  EXPECT_EQ(live.pending(), 0U);
  EXPECT_TRUE(engine_->live_watch().known_sidechain_cycles.get().empty());
  host_->answer = looped;
  // The known loops were emptied by the null document, so the same loop counts as new and is told
  // again.
  ASSERT_TRUE(run(studio_stats(*engine_)));
  EXPECT_EQ(live.pending(), 1U);
}

// An empty slot must give an error with its code, rather than an empty document.
TEST_F(StudioStats, WithoutTheDesktopStudioItIsUnavailable) {
  set_studio_host(*engine_, nullptr);
  auto stats = run(studio_stats(*engine_));
  ASSERT_FALSE(stats);
  const auto* action = stats.error().as<EngineError::Action>();
  ASSERT_NE(action, nullptr) << to_text(stats.error());
  EXPECT_EQ(action->error.code, "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::engine
