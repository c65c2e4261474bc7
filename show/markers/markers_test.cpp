/*
 * Runs the marker functions on the fixture's engine and checks the rows, live frames, chapter
 * names and errors that come out. run() drives a task to its result, sql() changes the table
 * directly, and go_live() writes the settings that live_stream_started_at reads. Tests that look
 * at frames subscribe before they add a marker, and the chapter test waits on a promise because
 * the chapter is set by a spawned task.
 */
#include "show/markers/markers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>

#include "base/json/json.hpp"
#include "base/text/utf8.hpp"
#include "base/time.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings_state.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "show/testing/show_testing.hpp"
#include "store/tables/events/markers.hpp"

namespace corvalith::show {
namespace {

using core::MomentKind;

// A Studio that keeps the chapters asked of its recording.
class ChapterHost : public testing::StageHost {
 public:
  ChapterHost() : StageHost(testing::kShowCollection) {}
  studio::HostTask<json::Value> add_chapter(std::string title) override {
    std::lock_guard lock(mutex_);
    // A promise takes one value and throws on a second, so later chapters are accepted but not
    // kept.
    if (!asked_) {
      asked_ = true;
      chapter_.set_value(std::move(title));
    }
    co_return json::Value::object();
  }
  // The first chapter, waited for at most 10 s.
  std::string first_chapter() {
    // get_future may be called once per promise, so a test can ask each host for its chapter only
    // once.
    auto got = chapter_.get_future();
    if (got.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "(none)";
    return got.get();
  }

 private:
  std::mutex mutex_;
  bool asked_ = false;
  std::promise<std::string> chapter_;
};

class Markers : public testing::ShowFixture {
 protected:
  std::string next(engine::LiveReceiver& rx) {
    auto got = run(rx.recv());
    return got ? **got : std::string("(none)");
  }
  // Twitch is live either way; start_known decides whether the stream counts as in progress, and
  // so whether started_at is used.
  void go_live(bool start_known, std::int64_t started_at = 0) {
    engine_->settings().update([&](engine::SettingsState& s) {
      s.live[core::Platform::Twitch] = true;
      s.stream.in_progress = start_known;
      s.stream.started_at = started_at;
    });
  }
  // The limit of 100,000 lies well above the 20,000 rows the table keeps, so surplus rows would
  // show in the count. A failed read counts as 0.
  std::size_t rows() {
    auto all = store::list_markers_since(engine_->store(), 0, 100'000);
    return all ? all->size() : 0;
  }
};

TEST_F(Markers, AMarkerIsStoredCleanedAndPublishedAsTheMarkerFrame) {
  auto page = engine_->bus().subscribe_live();
  auto marker = run(add_marker(*engine_, "  a\tb\nc  ", MomentKind::Manual, std::nullopt, false));
  ASSERT_TRUE(marker) << engine::to_text(marker.error());
  EXPECT_EQ(marker->label, "a b c");
  EXPECT_EQ(marker->offset_ms, std::nullopt);  // nothing live
  EXPECT_EQ(next(page), R"({"data":{"at":)" + std::to_string(marker->at) + R"(,"clip":false,"id":)" +
                            std::to_string(marker->id) +
                            R"(,"kind":"manual","label":"a b c","offset_ms":null,"platform":null},"type":"marker","v":1})");

  // The label has 203 characters: 199 x, two spaces, y and z. The first 200 end in one space, and
  // trimming that leaves 199.
  const std::string long_label = std::string(199, 'x') + "  yz";
  const auto cut = run(add_marker(*engine_, long_label, MomentKind::Raid, core::Platform::Kick, false));
  EXPECT_EQ(cut->label, std::string(199, 'x'));  // 200 taken, then trimmed
  EXPECT_EQ(run(add_marker(*engine_, "   ", MomentKind::Manual, std::nullopt, false))->label, "");
  const auto stored = run(list_markers(*engine_, 0));
  // The three markers come back in the order they were added, so index 1 is the cut one.
  ASSERT_TRUE(stored && stored->size() == 3);
  EXPECT_EQ((*stored)[1], *cut);
  EXPECT_EQ((*stored)[1].platform, core::Platform::Kick);
}

TEST_F(Markers, TheOffsetNeedsALiveStreamWithAKnownStart) {
  go_live(false);
  EXPECT_EQ(run(add_marker(*engine_, "x", MomentKind::Manual, std::nullopt, false))->offset_ms, std::nullopt);
  const std::int64_t started = base::now_unix_ms() - 65'000;
  go_live(true, started);
  const auto m = run(add_marker(*engine_, "x", MomentKind::Scene, std::nullopt, false));
  ASSERT_TRUE(m->offset_ms);
  EXPECT_EQ(*m->offset_ms, m->at - started);
  // The plain difference would be about -60,000 ms; the offset is expected to stop at 0 instead.
  go_live(true, base::now_unix_ms() + 60'000);  // a start ahead of the wall clock
  EXPECT_EQ(run(add_marker(*engine_, "x", MomentKind::Manual, std::nullopt, false))->offset_ms, 0);
}

TEST_F(Markers, WithTheStudioTheRecordingGetsAChapterOfTheFirstHundredCharacters) {
  auto host = std::make_shared<ChapterHost>();
  engine::set_studio_host(*engine_, host);
  // 60 + 1 + 89 makes 150 characters. The chapter is cut from the stored label, where DEL is
  // already a space that counts: 60 a, the space and 39 b make 100.
  const std::string label = std::string(60, 'a') + "\x7f" + std::string(89, 'b');
  auto marker = run(add_marker(*engine_, label, MomentKind::Clip, std::nullopt, true));
  ASSERT_TRUE(marker);
  EXPECT_EQ(base::count_chars(marker->label), 150u);  // DEL became a space in the row
  EXPECT_EQ(host->first_chapter(), std::string(60, 'a') + " " + std::string(39, 'b'));
  // Called directly, the function drops a control character and puts no space in its place. The
  // literal is split because "\x01b" would be read as one hex escape.
  EXPECT_EQ(recording_chapter_name("a\x01" "b"), "ab");
}

TEST_F(Markers, AStoreThatFailsPublishesNothing) {
  auto page = engine_->bus().subscribe_live();
  // Without the table the insert fails, which brings out the Store error.
  sql("DROP TABLE markers;");
  auto failed = run(add_marker(*engine_, "x", MomentKind::Manual, std::nullopt, false));
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().is<engine::EngineError::Store>());
  // A frame sent by hand gives next() something to receive. Had the failed marker been published,
  // its frame would come out first.
  engine_->bus().publish_live(std::make_shared<const std::string>("after"));
  EXPECT_EQ(next(page), "after");
}

TEST_F(Markers, TheListRefusesTimesOutsideThePastAndDefaultsToTheStreamOrTheDay) {
  // The second time is an hour ahead, so it is still in the future when list_markers reads the
  // clock for itself.
  for (const std::int64_t since : {std::int64_t{-1}, base::now_unix_ms() + 3'600'000}) {
    auto refused = run(list_markers(*engine_, since));
    ASSERT_FALSE(refused);
    EXPECT_EQ(engine::to_text(refused.error()), kMarkerSinceRule);
  }
  const std::int64_t now = base::now_unix_ms();
  // One row is two days old and one an hour old, so the default window of 24 hours takes in only
  // the second.
  sql("INSERT INTO markers(at, kind, label) VALUES (" + std::to_string(now - 2 * kMarkerDayMs) + ", 'manual', 'old');"
      "INSERT INTO markers(at, kind, label) VALUES (" + std::to_string(now - 3'600'000) + ", 'odd_kind', 'hour');");
  auto day = run(list_markers(*engine_, std::nullopt));
  ASSERT_TRUE(day && day->size() == 1);
  EXPECT_EQ((*day)[0].label, "hour");
  EXPECT_EQ((*day)[0].kind, MomentKind::Manual);  // an unknown kind reads as manual
  // With a known start 60 s ago the window begins there, and the hour-old row falls outside it.
  go_live(true, now - 60'000);
  EXPECT_TRUE(run(list_markers(*engine_, std::nullopt))->empty());
}

TEST_F(Markers, TheTableKeepsTheNewestTwentyThousand) {
  // The rows fill the table exactly to its limit with ids from 1 up. The next marker would make
  // 20,001, so the row with id 1 has to go and id 2 becomes the oldest.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO markers(at, kind, label) SELECT i, 'manual', 'm' FROM n;");
  ASSERT_TRUE(run(add_marker(*engine_, "newest", MomentKind::Manual, std::nullopt, false)));
  EXPECT_EQ(rows(), 20'000u);
  auto oldest = store::list_markers_since(engine_->store(), 0, 1);
  ASSERT_TRUE(oldest && oldest->size() == 1);
  EXPECT_EQ((*oldest)[0].id, 2);
}

}  // namespace
}  // namespace corvalith::show
