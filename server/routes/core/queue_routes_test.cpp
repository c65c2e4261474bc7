// The alert queue's routes on the real server: each answers the queue after
// its own change, the change is saved before the answer, and the overlays get
// the frames the change made, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/alerts/playing/alert_queue.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/bus/frames.hpp"
#include "engine/clock.hpp"
#include "engine/bus/live_bus.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "store/tables/alerts/alert_queue.hpp"

namespace corvalith::server {
namespace {

// Sets the queue up through the engine's own change step and looks at results from three sides:
// the ids in an answer, the stored queue, and the frames sent to overlays.
class QueueRoutesTest : public CoreRoutesTest {
 protected:
  // `playing` on screen (none when empty), `waiting` after it, front first.
  void fill(const std::string& playing, std::vector<std::string> waiting, bool paused, std::int64_t gap_ms) {
    // Read once, so all alerts of one fill share the same time.
    const std::int64_t now = engine_->clock().now_unix_ms();
    (void)run(engine::change_alert_queue(*engine_, [=](core::AlertQueue& q, std::int64_t) {
      q.tuning.gap_ms = gap_ms;
      q.paused = paused;
      // Clears a start time left by an earlier gap, so that it can't hold back the next alert.
      q.next_at = 0;
      // Adds to the queue and doesn't replace it: a second fill in the same test keeps what is
      // already waiting.
      for (const auto& id : waiting) q.waiting.push_back(core::Waiting{alert(id), 0, now});
      // The alert is set to last 60 seconds from now, so it doesn't run out by itself during a
      // short test. An empty id leaves the alert on screen as it is.
      if (!playing.empty()) q.playing = core::Playing{alert(playing), now, now + 60'000, true};
      return core::QueueEffects{};
    }));
  }
  // Alerts differ only by their id: "a" gets the event id "e-a", and everything else is the same.
  static core::RenderedAlert alert(const std::string& id) {
    core::RenderedAlert a;
    a.alert_id = id;
    a.event_id = "e-" + id;
    a.kind = "follow";
    a.platform = core::Platform::Twitch;
    a.title = "Ada followed";
    a.duration_ms = 5000;
    return a;
  }
  static std::vector<std::string> waiting_ids(const json::Value& state) {
    std::vector<std::string> out;
    for (const auto& w : state["waiting"]) out.push_back(w["alert"]["alert_id"].get<std::string>());
    return out;
  }
  static std::string playing_id(const json::Value& state) {
    // Null means that nothing is on screen and becomes an empty string, which the tests compare
    // with "".
    return state["playing"].is_null() ? std::string() : state["playing"]["alert"]["alert_id"].get<std::string>();
  }
  core::AlertQueue saved() {
    // Two layers are checked: whether loading worked, and whether a queue was stored at all. If
    // either is missing the expectation fails, and an empty queue is returned so the caller
    // doesn't read through an empty value.
    auto q = store::load_alert_queue(engine_->store());
    EXPECT_TRUE(q && *q);
    return q && *q ? **q : core::AlertQueue{};
  }
  // The overlay frames' types and alert ids sent so far: a marker sent now
  // ends the reading.
  std::vector<std::string> drained(engine::OverlayReceiver& frames) {
    engine_->bus().send_overlay(
        engine::build_overlay_frame(engine::overlay_target::All{}, 0, "marker", json::Value::object()));
    std::vector<std::string> out;
    for (;;) {
      auto f = run(frames.recv());
      // A receiver with nothing more to give ends the reading too, without waiting for the marker.
      if (!f) break;
      if ((*f)->type == "marker") break;
      const auto v = json::parse_value(*(*f)->frame);
      // Gives entries such as "alert_hide p". A frame without an alert id keeps its type and the
      // blank after it.
      const std::string id = v && (*v)["data"].contains("alert_id") ? (*v)["data"]["alert_id"].get<std::string>() : "";
      out.push_back((*f)->type + " " + id);
    }
    return out;
  }
};

// The rows are steps of one story, not separate cases: each starts from the queue the row before
// left behind, so their order matters. Pause and skip appear twice to show that repeating them
// changes nothing more.
TEST_F(QueueRoutesTest, EachChangeAnswersTheQueueAfterItAndIsSaved) {
  fill("p", {"a", "b"}, false, 600);
  struct Case {
    std::string path;
    std::string playing;
    std::vector<std::string> waiting;
    bool paused;
    bool muted;
  };
  const Case cases[] = {
      {"/queue/pause", "p", {"a", "b"}, true, false},
      {"/queue/pause", "p", {"a", "b"}, true, false},
      {"/queue/mute", "p", {"a", "b"}, true, true},
      // The gap after the skipped alert starts now: nothing else starts yet.
      {"/queue/skip", "", {"a", "b"}, true, true},
      {"/queue/skip", "", {"a", "b"}, true, true},
      {"/queue/unmute", "", {"a", "b"}, true, false},
      {"/queue/resume", "", {"a", "b"}, false, false},
      {"/queue/clear", "", {}, false, false},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", c.path);
    ASSERT_EQ(a.status, 200) << c.path << " " << a.text;
    EXPECT_EQ(playing_id(a.body), c.playing) << c.path;
    EXPECT_EQ(waiting_ids(a.body), c.waiting) << c.path;
    EXPECT_EQ(a.body["paused"], c.paused) << c.path;
    EXPECT_EQ(a.body["muted"], c.muted) << c.path;
    // Compared as whole text, so a later read must agree with the change's answer in every field,
    // not just the ones checked above.
    EXPECT_EQ(call("GET", "/queue").text, a.text) << c.path;
    const core::AlertQueue stored = saved();
    EXPECT_EQ(stored.paused, c.paused) << c.path << ": saved before the answer";
    EXPECT_EQ(stored.muted, c.muted) << c.path;
    EXPECT_EQ(stored.waiting.size(), c.waiting.size()) << c.path;
  }
  EXPECT_EQ(call("GET", "/queue").text, R"({"paused":false,"muted":false,"playing":null,"waiting":[]})");
}

TEST_F(QueueRoutesTest, SkipWithoutAGapStartsTheNextAlertAtOnce) {
  fill("p", {"a", "b"}, false, 0);
  // Subscribed after the fill and before the skip, so the frames read below begin with those of
  // the skip.
  auto frames = engine_->bus().subscribe_overlay();
  const auto skipped = call("POST", "/queue/skip");
  ASSERT_EQ(skipped.status, 200) << skipped.text;
  EXPECT_EQ(playing_id(skipped.body), "a");
  EXPECT_EQ(waiting_ids(skipped.body), std::vector<std::string>{"b"});
  // The old alert must be hidden before the next one is shown; the comparison fixes the order as
  // well as the content.
  EXPECT_EQ(drained(frames), (std::vector<std::string>{"alert_hide p", "alert a"}));

  // While paused only the alert on screen ends; the queue waits for resume.
  (void)call("POST", "/queue/pause");
  const auto paused = call("POST", "/queue/skip");
  EXPECT_EQ(playing_id(paused.body), "");
  EXPECT_EQ(waiting_ids(paused.body), std::vector<std::string>{"b"});
  EXPECT_EQ(drained(frames), std::vector<std::string>{"alert_hide a"});
  const auto resumed = call("POST", "/queue/resume");
  EXPECT_EQ(playing_id(resumed.body), "b");
  EXPECT_EQ(drained(frames), std::vector<std::string>{"alert b"});

  // Clearing never touches the alert on screen, and tells the overlays nothing.
  fill("", {"c"}, false, 600);
  // The fill above named no playing alert, so "b" is still on screen and "c" is the only one
  // waiting.
  const auto cleared = call("POST", "/queue/clear");
  EXPECT_EQ(playing_id(cleared.body), "b");
  EXPECT_TRUE(cleared.body["waiting"].empty());
  EXPECT_TRUE(drained(frames).empty());
}

// Reading the queue works with a read-only key, while each of the six changes needs the alerts
// scope.
TEST_F(QueueRoutesTest, KeysNeedTheAlertsScopeToChangeTheQueue) {
  const std::string reader = api_key({core::ApiKeyScope::ReadOnly});
  const std::string alerts = api_key({core::ApiKeyScope::Alerts});
  EXPECT_EQ(call("GET", "/queue", "", reader).status, 200);
  for (const char* path : {"/queue/pause", "/queue/resume", "/queue/skip", "/queue/mute", "/queue/unmute", "/queue/clear"}) {
    // The read-only key goes first on every path, then the same call is repeated with the other
    // key, so the refusal is due to the scope and not the path.
    const auto refused = call("POST", path, "", reader);
    EXPECT_EQ(refused.status, 403) << path;
    EXPECT_EQ(code(refused), "forbidden") << path;
    EXPECT_EQ(call("POST", path, "", alerts).status, 200) << path;
  }
  EXPECT_FALSE(saved().paused) << "the reader's pause changed nothing";
}

// The answers are collected while the queue moves from playing to skipped to cleared, so the
// schema is tried on both filled and empty queues.
TEST_F(QueueRoutesTest, AnswersMatchTheQueueSchema) {
  fill("p", {"a"}, false, 600);
  std::vector<std::pair<std::string, std::string>> cases;
  for (const char* path : {"/queue/pause", "/queue/skip", "/queue/clear"}) {
    cases.push_back({"AlertQueueState", call("POST", path).text});
  }
  cases.push_back({"AlertQueueState", call("GET", "/queue").text});
  // The schema comes from the running server itself. Verdicts are matched to the cases by
  // position.
  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()), cases);
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(verdicts[i], "ok") << cases[i].second;
}

}  // namespace
}  // namespace corvalith::server
