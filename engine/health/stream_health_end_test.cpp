/*
 * Checks how a health record is closed and stored. The first two tests call
 * close_stream_health_record on records built by hand, one for the Studio's figures and the
 * duration, the other for the destination rows. The fixture's tests run finish_stream_health as a
 * whole: they open a record in the test engine, end the stream and read the stored list back.
 */
#include "engine/health/stream_health_end.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/health/open_health_record.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/settings/settings_docs.hpp"

namespace corvalith::engine {
namespace {

store::StreamHealthRecord open_record(std::string id, std::int64_t started_at) {
  store::StreamHealthRecord r;
  r.id = std::move(id);
  r.started_at = started_at;
  r.live = true;
  return r;
}

// Pastes `stats` in as raw JSON, so a test can also pass a value of the wrong type.
json::Value studio(std::string_view stats) {
  return json::parse_value(std::string(R"({"encoder":"hardware","stats":)") + std::string(stats) + "}").value();
}

EndingDestination destination(golive::DestinationKind kind, std::string id, std::optional<DestinationRunStatus> status,
                              std::uint64_t dropped) {
  EndingDestination d;
  d.kind = kind;
  d.id = std::move(id);
  // Part of the stream unless a test clears it afterwards.
  d.in_stream = true;
  d.status = std::move(status);
  d.dropped_frames = dropped;
  return d;
}

TEST(StreamHealthEnd, StampsTheEndAndTakesTheStudiosFigures) {
  // The starting figures lie on both sides of the stats below: lagged 50 is above the reported 40,
  // skipped 1 is below 7, and memory 100 is simply replaced.
  auto r = open_record("s1", 10'000);
  r.lagged_frames = 50;
  r.skipped_frames = 1;
  r.memory_mb = 100;
  auto closed = close_stream_health_record(
      r, StreamEnd{71'999, studio(R"({"fps":59.94,"frame_ms":2.5,"cpu":12.5,"memory_mb":812.9,)"
                                  R"("lagged":40,"skipped":7,"frames":3600,"other":1})"),
                   {}});
  EXPECT_FALSE(closed.live);
  EXPECT_EQ(closed.ended_at, 71'999);
  EXPECT_EQ(closed.duration_s, 61u);
  EXPECT_DOUBLE_EQ(closed.avg_fps, 59.94);
  EXPECT_DOUBLE_EQ(closed.frame_ms, 2.5);
  EXPECT_FLOAT_EQ(closed.cpu_pct, 12.5f);
  // 812.9 loses its fraction because memory is read as a count.
  EXPECT_EQ(closed.memory_mb, 812u);
  EXPECT_EQ(closed.lagged_frames, 50u);  // the Studio's lower count doesn't take it down
  EXPECT_EQ(closed.skipped_frames, 7u);
  EXPECT_EQ(closed.rendered_frames, 3600u);

  // First stats that are no object at all, then members that can't be used: a number in quotes, a
  // negative count and a null. Each must leave the record's figure as it was.
  for (const char* unusable : {R"("stats")", R"({"fps":"60","memory_mb":-5,"lagged":null})"}) {
    auto kept = close_stream_health_record(r, StreamEnd{5'000, studio(unusable), {}});
    EXPECT_EQ(kept.duration_s, 0u) << unusable;  // an end before the start
    EXPECT_EQ(kept.avg_fps, 0) << unusable;
    EXPECT_EQ(kept.memory_mb, 100u) << unusable;
    EXPECT_EQ(kept.lagged_frames, 50u) << unusable;
  }
  // The end equals the start here, the edge of the duration check, and there is no Studio answer
  // to take figures from.
  auto no_studio = close_stream_health_record(r, StreamEnd{10'000, std::nullopt, {}});
  EXPECT_EQ(no_studio.duration_s, 0u);
  EXPECT_EQ(no_studio.memory_mb, 100u);
}

TEST(StreamHealthEnd, OneRowPerDestinationInTheStream) {
  using S = DestinationRunState;
  auto r = open_record("s1", 0);
  // Below the largest destination count, so 25 replaces it; the second closing at the end of the
  // test covers a record that is already higher.
  r.dropped_frames = 5;
  StreamEnd end{1'000, std::nullopt, {}};
  end.destinations.push_back(destination(golive::DestinationKind::Twitch, "twitch", DestinationRunStatus{S::Live}, 10));
  end.destinations.push_back(
      destination(golive::DestinationKind::Youtube, "youtube", DestinationRunStatus{S::Reconnecting, 3, "timed out"}, 25));
  end.destinations.push_back(
      destination(golive::DestinationKind::Custom, "c1", DestinationRunStatus{S::Failed, 9, "refused"}, 0));
  end.destinations.back().name = "My server";
  end.destinations.push_back(destination(golive::DestinationKind::Kick, "kick", std::nullopt, 0));
  end.destinations.push_back(destination(golive::DestinationKind::Youtube, "yv", DestinationRunStatus{S::Paused, 0, "slow"}, 0));
  // Its 99 drops would win the maximum, and it would add a sixth row, if destinations outside the
  // stream were counted.
  end.destinations.push_back(destination(golive::DestinationKind::Twitch, "unused", DestinationRunStatus{S::Live}, 99));
  end.destinations.back().in_stream = false;
  end.destinations[0].kbps = 6000;
  end.destinations[0].rtt_ms = 40;
  end.destinations[0].total_frames = 3600;

  auto closed = close_stream_health_record(r, end);
  EXPECT_EQ(closed.dropped_frames, 25u);  // the largest of one destination, not the sum
  ASSERT_EQ(closed.destinations.size(), 5u);
  const auto& d = closed.destinations;
  // Compared as a whole row, so the fields a live destination leaves unset are checked too.
  // Without a display name the target is the id.
  EXPECT_EQ(d[0], (store::DestinationHealthSnapshot{"twitch", "twitch", "live", 6000, 10, 3600, 40u, std::nullopt, 0,
                                                    std::nullopt}));
  EXPECT_EQ(d[1].state, "reconnecting");
  EXPECT_EQ(d[1].reconnects, 3u);
  EXPECT_EQ(d[1].last_error, "timed out");
  EXPECT_EQ(d[2].platform, "custom");
  EXPECT_EQ(d[2].target, "My server");
  EXPECT_EQ(d[2].state, "failed");
  EXPECT_EQ(d[2].reconnects, 9u);
  // A destination without a status still gets its row.
  EXPECT_EQ(d[3].state, "off");
  EXPECT_EQ(d[3].platform, "kick");
  EXPECT_EQ(d[4].state, "paused");
  EXPECT_EQ(d[4].reconnects, 0u);
  EXPECT_EQ(d[4].last_error, "slow");

  // The same end closes a record that already has 30 drops; the destinations' 25 must not lower
  // it.
  r.dropped_frames = 30;
  EXPECT_EQ(close_stream_health_record(r, end).dropped_frames, 30u);
}

// Puts records into the engine's open slot and reads the stored ones back through the store, so
// the tests see what was really saved.
class StreamHealthFinish : public testing::EngineTest {
 protected:
  void open(std::string id, std::int64_t started_at) {
    engine_->health().open(open_record(std::move(id), started_at));
  }
  std::vector<store::StreamHealthRecord> history() {
    // Asks for up to 10, more than the five expected, so a list that grew too long would show.
    auto list = store::list_stream_health_records(engine_->store(), 10);
    EXPECT_TRUE(list) << store::to_text(list.error());
    // EXPECT_TRUE lets the test go on after a failed read, so the error case must still return a
    // list.
    return list ? *list : std::vector<store::StreamHealthRecord>{};
  }
};

TEST_F(StreamHealthFinish, StoresTheClosedRecordAndKeepsFive) {
  run(finish_stream_health(engine_, StreamEnd{1'000, std::nullopt, {}}));
  EXPECT_TRUE(history().empty());  // nothing was open

  for (int i = 1; i <= 6; ++i) {
    // The starts lie 10'000 s apart and each stream lasts 60'000 ms, so every stored duration is
    // 60 s.
    open("stream-" + std::to_string(i), i * 10'000'000);
    run(finish_stream_health(engine_, StreamEnd{i * 10'000'000 + 60'000, std::nullopt, {}}));
    EXPECT_FALSE(engine_->health().is_open());
  }
  auto list = history();
  ASSERT_EQ(list.size(), 5u);
  for (const auto& r : list) {
    // Six were stored and five remain: the first one must be the one that made room.
    EXPECT_NE(r.id, "stream-1");
    EXPECT_FALSE(r.live);
    EXPECT_EQ(r.duration_s, 60u);
  }
}

TEST_F(StreamHealthFinish, AStoreFailureLosesTheRecordWithAWarning) {
  // The save fails without its table, but by then the record has already been taken out, which is
  // why none is open at the end.
  sql("DROP TABLE settings");
  open("stream-1", 0);
  base::testing::LogCapture log;
  run(finish_stream_health(engine_, StreamEnd{1'000, std::nullopt, {}}));
  EXPECT_TRUE(log.contains("couldn't store the stream's health record"));
  EXPECT_FALSE(engine_->health().is_open());
}

}  // namespace
}  // namespace corvalith::engine
