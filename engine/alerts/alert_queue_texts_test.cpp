/*
 * Checks the joined texts against writing the whole queue in one go, which serves as the
 * reference. One test builds queues of different shapes and writes each from nothing; the other
 * takes a single queue through a chain of changes, so that kept texts are reused, moved and
 * replaced. Both compare through expect_as_whole_queue, which refreshes before it reads.
 */
#include "engine/alerts/alert_queue_texts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "core/alerts/playing/alert_queue_view.hpp"
#include "engine/bus/alert_frames.hpp"

namespace corvalith::engine {
namespace {

// The title holds quotes, a backslash, a line break and letters outside ASCII, so a difference in
// escaping between the two ways of writing would show.
core::RenderedAlert alert(std::string id) {
  core::RenderedAlert a;
  a.alert_id = id;
  a.event_id = "ev-" + id;
  a.kind = "follow";
  a.title = "Nouveau follower: \"Zoë\" \\ <b>" + id + "</b>\n";
  a.body = "🎉 thanks";
  a.duration_ms = 4000;
  a.volume = 80;
  a.tts_text = "say " + id;
  return a;
}

// Fills the members that the plain alert leaves alone, among them a custom design whose values are
// listed out of key order.
core::RenderedAlert rich_alert(std::string id) {
  core::RenderedAlert a = alert(std::move(id));
  a.image = "img.png";
  a.sound = "ding.ogg";
  a.tts_text = "say it";
  a.tts_audio = "clip-9";
  a.test = true;
  a.custom = core::CustomAlertRender{"<div>{{name}}</div>", "div{color:red}", {{"size", json::Value(12)}, {"b", json::Value("x")}},
                                     {{"name", "Zoë"}, {"amount", "$5"}}};
  return a;
}

// What the change step wrote before it kept the alerts' texts.
void expect_as_whole_queue(AlertQueueTexts& texts, const core::AlertQueue& q) {
  (void)texts.refresh(q);
  // Both calls need the refresh just above. Its answer is dropped there because callers that care
  // about it have already refreshed and checked it themselves.
  EXPECT_EQ(texts.document(q), json::to_text(q));
  EXPECT_EQ(*texts.queue_frame(q), *build_queue_frame(core::snapshot_alert_queue(q)));
}

TEST(AlertQueueTexts, BothFormsAreByteForByteTheWholeQueuesOwn) {
  struct Case {
    const char* name;
    std::function<void(core::AlertQueue&)> make;
  };
  const std::vector<Case> cases = {
      {"fresh", [](core::AlertQueue&) {}},
      {"playing only",
       [](core::AlertQueue& q) {
         q.playing = core::Playing{rich_alert("p"), 1'700'000'000'000, 1'700'000'009'000, true};
       }},
      {"waiting, flags and tuning",
       [](core::AlertQueue& q) {
         // Negative and zero numbers are mixed in, and next_at is negative too, because the
         // document writes that one itself with std::to_string.
         q.waiting = {{alert("a"), 5, 10}, {rich_alert("b"), -3, -7}, {alert("c"), 0, 0}};
         q.paused = true;
         q.muted = true;
         q.next_at = -42;
         q.tuning.max_waiting = 3;
         q.tuning.stale_after_ms = 0;
       }},
      {"both",
       [](core::AlertQueue& q) {
         q.playing = core::Playing{alert("p"), 1, 2, false};
         q.waiting = {{alert("a"), 1, 2}};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core::AlertQueue q;
    c.make(q);
    // New texts for each case, so that nothing written for an earlier queue can be reused.
    AlertQueueTexts texts;
    expect_as_whole_queue(texts, q);
  }
}

TEST(AlertQueueTexts, FollowsEveryKindOfChangeAndSaysWhenNothingChanged) {
  core::AlertQueue q;
  AlertQueueTexts texts;
  EXPECT_TRUE(texts.refresh(q));  // the first refresh has nothing to compare with
  // The same queue again: each text is found in its place and keeps its handle, so there is
  // nothing to report.
  EXPECT_FALSE(texts.refresh(q));

  const int burst = 12;
  // The priorities run 0, 1, 2 and start over, so a new alert lands now ahead of the earlier ones
  // and now behind them.
  for (int i = 0; i < burst; ++i) {
    // Higher priorities go in front, so places shift both ways.
    (void)core::enqueue_alert(q, alert("a" + std::to_string(i)), i % 3, false, 1000 + i);
    EXPECT_TRUE(texts.refresh(q));
    expect_as_whole_queue(texts, q);
  }
  // The order of the steps matters. Speech is attached to waiting[3] before it is taken off there,
  // "now" has to be queued before it is acknowledged, and the steps that index into the queue come
  // while it is still long. The step with two alerts of one id gives them different priorities, so
  // the id alone can't tell which text belongs to which.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"the one on screen ends", [&] { (void)core::advance_alert_queue(q, 20'000); }},
      {"the front starts", [&] { (void)core::advance_alert_queue(q, 21'000); }},
      {"speech attached in place", [&] { ASSERT_TRUE(core::attach_alert_speech(q, q.waiting[3].alert.alert_id, "clip")); }},
      {"a title changed in place", [&] { q.waiting.back().alert.title = "edited"; }},
      {"speech taken off", [&] { (void)core::silence_event_alerts(q, q.waiting[3].alert.event_id); }},
      {"one taken from the middle", [&] { ASSERT_TRUE(core::remove_waiting_alert(q, q.waiting[4].alert.alert_id)); }},
      {"an interrupting alert", [&] { (void)core::enqueue_alert(q, rich_alert("now"), 9, true, 22'000); }},
      {"the playing alert acknowledged", [&] { (void)core::acknowledge_alert_started(q, "now", 22'100); }},
      {"the order turned round", [&] { std::reverse(q.waiting.begin(), q.waiting.end()); }},
      {"two with one id", [&] { q.waiting.push_back(q.waiting.front()); q.waiting.back().priority = -1; }},
      {"all cleared", [&] { (void)core::clear_waiting_alerts(q); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    // Asked before the comparison, because the helper refreshes as well and would use up the
    // change.
    EXPECT_TRUE(texts.refresh(q));
    expect_as_whole_queue(texts, q);
  }
  EXPECT_FALSE(texts.refresh(q));
}

}  // namespace
}  // namespace corvalith::engine
