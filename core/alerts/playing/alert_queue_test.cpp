/*
 * Drives the queue with hand-picked times and compares the returned steps, turned into short text,
 * with what should happen. The tests cover timing, order, trimming, pausing, muting, speech and
 * overlay reports, then the saved JSON form of the queue and of a rendered alert. Several pause
 * the queue first, so that enqueued alerts stay in `waiting` where their order and content can be
 * checked. Sums in the expected times come from the tuning set in the test or from its defaults.
 */
#include "core/alerts/playing/alert_queue.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

// Sound and speech text are filled in so the muting and speech tests have something to take away.
// The event id is the alert id behind "e-", which the silencing checks rely on.
RenderedAlert alert(std::string id, std::uint32_t duration_ms = 5000) {
  RenderedAlert a;
  a.alert_id = std::move(id);
  a.event_id = "e-" + a.alert_id;
  a.rule_id = "r";
  a.variation_id = "v";
  a.kind = "follow";
  a.title = "t";
  a.volume = 80;
  a.duration_ms = duration_ms;
  a.layout = "stack";
  a.sound = "chime.mp3";
  a.tts_text = "hello";
  return a;
}

// The steps as short words: "show a", "hide a", "folded a,b".
std::string steps_text(const QueueEffects& steps) {
  std::string out;
  for (const auto& s : steps) {
    if (!out.empty()) out += "; ";
    if (const auto* show = std::get_if<queue_effect::Show>(&s)) out += "show " + show->alert.alert_id;
    if (const auto* hide = std::get_if<queue_effect::Hide>(&s)) out += "hide " + hide->alert_id;
    if (const auto* f = std::get_if<queue_effect::Folded>(&s)) {
      out += "folded ";
      for (std::size_t k = 0; k < f->alert_ids.size(); ++k) out += (k ? "," : "") + f->alert_ids[k];
    }
  }
  return out;
}

// The ids are run together without a separator, so the tests that use it stick to one-letter ids.
std::string waiting_ids(const AlertQueue& q) {
  std::string out;
  for (const auto& w : q.waiting) out += w.alert.alert_id;
  return out;
}

TEST(AlertQueue, PlaysOneAtATimeWithDeadlineAndGap) {
  AlertQueue q;
  q.tuning.ack_grace_ms = 1500;
  q.tuning.gap_ms = 0;
  EXPECT_EQ(steps_text(enqueue_alert(q, alert("a"), 0, false, 1000)), "show a");
  ASSERT_TRUE(q.playing);
  // 1000 for the start, 5000 for the duration and 1500 for the grace.
  EXPECT_EQ(q.playing->deadline, 7500);
  EXPECT_FALSE(q.playing->acknowledged);
  EXPECT_EQ(steps_text(enqueue_alert(q, alert("b"), 0, false, 1000)), "");
  // The higher priority makes no difference: a known id is neither queued again nor moved.
  EXPECT_EQ(steps_text(enqueue_alert(q, alert("a"), 9, false, 1000)), "") << "a repeat of the playing id";
  EXPECT_EQ(steps_text(enqueue_alert(q, alert("b"), 9, false, 1000)), "") << "a repeat of a waiting id";
  EXPECT_EQ(waiting_ids(q), "b");
  EXPECT_EQ(steps_text(advance_alert_queue(q, 7499)), "");
  // With a gap of 0 the end of one alert and the start of the next come from a single call, hide
  // first.
  EXPECT_EQ(steps_text(advance_alert_queue(q, 7500)), "hide a; show b");

  q.tuning.gap_ms = 600;
  EXPECT_EQ(steps_text(enqueue_alert(q, alert("c"), 0, false, 8000)), "");
  // b started at 7500 and could run until 14000; skipping ends it early, but c has to wait for the
  // gap: 9000 + 600 = 9600.
  EXPECT_EQ(steps_text(skip_playing_alert(q, 9000)), "hide b");
  EXPECT_EQ(q.next_at, 9600);
  EXPECT_EQ(steps_text(advance_alert_queue(q, 9599)), "");
  EXPECT_EQ(steps_text(advance_alert_queue(q, 9600)), "show c");
  EXPECT_EQ(steps_text(skip_playing_alert(q, 9700)), "hide c");
  // Nothing is playing any more, so a skip yields no steps.
  EXPECT_EQ(steps_text(skip_playing_alert(q, 9800)), "");
}

TEST(AlertQueue, OrderByPriorityAndTrim) {
  AlertQueue q;
  // Paused, so nothing starts and the list shows the pure insertion order.
  q.paused = true;
  enqueue_alert(q, alert("a"), 5, false, 0);
  enqueue_alert(q, alert("b"), 5, false, 0);
  enqueue_alert(q, alert("c"), 1, false, 0);
  enqueue_alert(q, alert("d"), 5, false, 0);
  enqueue_alert(q, alert("e"), 0, false, 0);
  // d has the same priority as a and b, so it lands behind them but ahead of c; e is lowest and
  // goes last.
  EXPECT_EQ(waiting_ids(q), "abdce");

  AlertQueue small;
  small.paused = true;
  small.tuning.max_waiting = 2;
  enqueue_alert(small, alert("x"), 3, false, 0);
  enqueue_alert(small, alert("y"), 1, false, 0);
  // y and z both have priority 1, and the one nearer the front is folded, so the newcomer stays.
  EXPECT_EQ(steps_text(enqueue_alert(small, alert("z"), 1, false, 0)), "folded y");
  EXPECT_EQ(waiting_ids(small), "xz");
  // A limit of 0 still leaves one alert: z goes because x has the higher priority.
  small.tuning.max_waiting = 0;
  EXPECT_EQ(steps_text(trim_alert_queue(small)), "folded z");
}

TEST(AlertQueue, PauseInterruptAndStaleness) {
  AlertQueue q;
  q.tuning.gap_ms = 0;
  enqueue_alert(q, alert("a"), 0, false, 0);
  // a could have run until 10000; the interrupt ends it at 100 and starts b in the same call.
  EXPECT_EQ(steps_text(enqueue_alert(q, alert("b"), 0, true, 100)), "hide a; show b");

  q.paused = true;
  EXPECT_EQ(steps_text(enqueue_alert(q, alert("c"), 0, true, 200)), "") << "paused: an interrupt waits";
  // b's deadline was 100 + 5000 + 5000 = 10100, long past. Its end is reported despite the pause,
  // but c does not start.
  EXPECT_EQ(steps_text(advance_alert_queue(q, 100'000)), "hide b") << "the playing alert still ends";
  EXPECT_EQ(steps_text(advance_alert_queue(q, 100'001)), "");
  q.paused = false;

  // Stale alerts are dropped when the queue is ready for the next one.
  q.waiting.clear();
  // Ending b moved `next_at` to 100000, which would block the small times used from here on.
  q.next_at = 0;
  q.tuning.stale_after_ms = 1000;
  q.paused = true;
  enqueue_alert(q, alert("old"), 0, false, 0);
  enqueue_alert(q, alert("edge"), 0, false, 1);
  enqueue_alert(q, alert("new"), 0, false, 900);
  q.paused = false;
  // The cutoff is 1001 - 1000 = 1, so "old" from 0 is dropped while "edge" from 1 is just young
  // enough to play.
  EXPECT_EQ(steps_text(advance_alert_queue(q, 1001)), "folded old; show edge");
  q.tuning.stale_after_ms = 0;
  // Cleared by hand rather than skipped, so `next_at` stays at 0.
  q.playing.reset();
  // "new" has waited since 900, yet a limit of 0 switches staleness off and it still plays.
  EXPECT_EQ(steps_text(advance_alert_queue(q, 1'000'000'000)), "show new");
}

TEST(AlertQueue, MutedAlertsStartSilent) {
  AlertQueue q;
  q.muted = true;
  // Both alerts wait until the pause is lifted, so one call starts a and leaves b behind for
  // comparison.
  q.paused = true;
  RenderedAlert a = alert("a");
  a.design = AlertDesignView{};
  // The design brings a second sound and a volume of its own, which muting must clear as well as
  // the alert's.
  a.design->look.sound = Sound{"boom.mp3", BuiltinSound::Bass, 90};
  a.design->look.motion.impact_sounds = true;
  enqueue_alert(q, a, 0, false, 0);
  enqueue_alert(q, alert("b"), 0, false, 0);
  q.paused = false;
  const auto steps = advance_alert_queue(q, 0);
  const auto& shown = std::get<queue_effect::Show>(steps.at(0)).alert;
  EXPECT_FALSE(shown.sound || shown.tts_text || shown.tts_audio);
  EXPECT_FALSE(shown.design->look.sound.ref);
  EXPECT_EQ(shown.design->look.sound.volume, 0);
  EXPECT_FALSE(shown.design->look.motion.impact_sounds);
  // The queue keeps the same silenced alert that the overlays were sent.
  EXPECT_EQ(q.playing->alert, shown);
  EXPECT_EQ(q.waiting.front().alert.sound, "chime.mp3") << "the next keeps its sound until it starts";
}

TEST(AlertQueue, SpeechRemovalAndClearing) {
  AlertQueue q;
  q.paused = true;
  RenderedAlert mute = alert("m");
  // Without text there is nothing to speak, so attaching audio to this alert must be refused
  // below.
  mute.tts_text.reset();
  enqueue_alert(q, alert("a"), 0, false, 0);
  enqueue_alert(q, mute, 0, false, 0);
  EXPECT_TRUE(attach_alert_speech(q, "a", "data:audio"));
  EXPECT_EQ(q.waiting[0].alert.tts_audio, "data:audio");
  EXPECT_FALSE(attach_alert_speech(q, "m", "x"));
  EXPECT_FALSE(attach_alert_speech(q, "zz", "x"));
  // The alert has both text and audio but counts once, since alerts are counted and not the pieces
  // removed.
  EXPECT_EQ(silence_event_alerts(q, "e-a"), 1u);
  // The event matches an alert, but one that had no speech to lose.
  EXPECT_EQ(silence_event_alerts(q, "e-m"), 0u);
  EXPECT_FALSE(q.waiting[0].alert.tts_text);
  EXPECT_TRUE(remove_waiting_alert(q, "m"));
  EXPECT_FALSE(remove_waiting_alert(q, "m"));
  EXPECT_EQ(clear_waiting_alerts(q), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(q.waiting.empty());
}

TEST(AlertQueue, Acknowledgements) {
  AlertQueue q;
  q.tuning.gap_ms = 100;
  enqueue_alert(q, alert("a", 5000), 0, false, 0);
  enqueue_alert(q, alert("b", 5000), 0, false, 0);
  // A report for another id changes nothing; a keeps the deadline of 10000 from its start at 0.
  acknowledge_alert_started(q, "other", 400);
  EXPECT_FALSE(q.playing->acknowledged);
  acknowledge_alert_started(q, "a", 400);
  // Report time, duration and the default grace.
  EXPECT_EQ(q.playing->deadline, 400 + 5000 + 5000);
  acknowledge_alert_started(q, "a", 900);
  EXPECT_EQ(q.playing->deadline, 10'400) << "moved once only";
  // The end adds no hide step, and b cannot start yet: 2000 + 100 puts the next start at 2100.
  EXPECT_EQ(steps_text(acknowledge_alert_ended(q, "a", 2000)), "");
  EXPECT_EQ(q.next_at, 2100);
  EXPECT_EQ(steps_text(advance_alert_queue(q, 2100)), "show b");
}

TEST(AlertQueue, SavedDocument) {
  AlertQueue q;
  q.paused = true;
  enqueue_alert(q, alert("a"), 2, false, 5);
  const std::string text = json::to_text(q);
  // Compared as exact text, so a renamed or reordered key shows up here. Empty optional values are
  // written as null rather than left out.
  EXPECT_TRUE(text.starts_with(R"({"tuning":{"ack_grace_ms":5000,"gap_ms":600,"stale_after_ms":180000,"max_waiting":200},"waiting":[{"alert":{"alert_id":"a","event_id":"e-a","rule_id":"r","variation_id":"v","kind":"follow","platform":"twitch","title":"t","body":"","image":null,"sound":"chime.mp3","volume":80,"duration_ms":5000,"layout":"stack","css":"","tts_text":"hello","tts_audio":null,"test":false},"priority":2,"enqueued_at":5}],"playing":null,"paused":true,"muted":false,"next_at":0})")) << text;
  EXPECT_EQ(*json::from_text<AlertQueue>(text), q);

  struct Case {
    std::string text;
    std::string_view want;
  };
  // The negative grace is accepted because that field is signed; `max_waiting` is unsigned and
  // refuses -1 in a case below.
  const std::string tuning = R"("tuning":{"ack_grace_ms":-1,"gap_ms":1,"stale_after_ms":1,"max_waiting":1})";
  // `playing` and `muted` may be missing and an unknown key is passed over, but other missing
  // fields are errors. The last case gives the record as an array, read by position, with five of
  // its six elements.
  const Case cases[] = {
      {"{" + tuning + R"(,"waiting":[],"paused":false,"next_at":0})", "ok"},
      {"{" + tuning + R"(,"waiting":[],"playing":null,"paused":false,"next_at":0,"x":[1]})", "ok"},
      {R"({"waiting":[],"paused":false,"next_at":0})", "missing field `tuning` at line 1 column 41"},
      {R"({"tuning":{"ack_grace_ms":1,"stale_after_ms":1,"max_waiting":1},"waiting":[],"paused":false,"next_at":0})",
       "missing field `gap_ms` at line 1 column 63"},
      {R"({"tuning":{"ack_grace_ms":1,"gap_ms":1,"stale_after_ms":1,"max_waiting":-1},"waiting":[],"paused":false,"next_at":0})",
       "invalid value: integer `-1`, expected u64 at line 1 column 74"},
      {R"([{"ack_grace_ms":1,"gap_ms":1,"stale_after_ms":1,"max_waiting":1},[],null,false])",
       "invalid length 5, expected struct AlertQueue with 6 elements at line 1 column 80"},
  };
  for (const auto& c : cases) {
    auto r = json::from_text<AlertQueue>(c.text);
    EXPECT_EQ(r ? "ok" : json::to_text(r.error()), c.want) << c.text;
  }
}

TEST(AlertQueue, RenderedAlertWithDesignAndCustom) {
  RenderedAlert a = alert("a");
  // The fields are given as b, a but expected in the text as a, b, because keys are written in
  // sorted order.
  a.custom = CustomAlertRender{"<b>{x}</b>", "", {{"b", 1}, {"a", "x"}}, {{"name", "Ann"}}};
  a.anim = Anim{AnimIn::Pop, AnimOut::Zip, TextAnim::Wave, TextLoop::None, 1, 2, 3};
  a.design = AlertDesignView{};
  a.design->title_parts = {{"Ann", true}, {" followed", false}};
  const std::string text = json::to_text(a);
  EXPECT_NE(text.find(R"("anim":{"in":"pop","out":"zip","text":"wave","in_ms":1,"out_ms":2,"text_delay_ms":3},"custom":{"html":"<b>{x}</b>","css":"","fields":{"a":"x","b":1},"vars":{"name":"Ann"}},"design":{"design_id":"")"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("intensity":1.0})"), std::string::npos);
  EXPECT_EQ(*json::from_text<RenderedAlert>(text), a);
  // Cuts the text before "anim" and closes it with two nulls, so one parse covers both an absent
  // optional field and null ones.
  auto null_design = json::from_text<RenderedAlert>(text.substr(0, text.find(R"(,"anim")")) + R"(,"design":null,"custom":null})");
  ASSERT_TRUE(null_design) << json::to_text(null_design.error());
  EXPECT_FALSE(null_design->design || null_design->custom || null_design->anim);

  // The same number passes in `fields`, which hold any JSON value, and fails in `vars`, which hold
  // strings.
  auto bad_vars = json::from_text<CustomAlertRender>(R"({"html":"","css":"","fields":{"n":1},"vars":{"n":1}})");
  ASSERT_FALSE(bad_vars);
  EXPECT_EQ(json::to_text(bad_vars.error()), "invalid type: integer `1`, expected a string at line 1 column 50");
  EXPECT_EQ(json::to_text(json::from_text<AlertDesignView>(R"({"variation_id":"v"})").error()),
            "missing field `design_id` at line 1 column 20");
  // Only the first 26 characters are compared, up to the space after the comma, so the rest of the
  // message may change.
  EXPECT_EQ(json::to_text(json::from_text<EventKey>(R"("Follow")").error()).substr(0, 26), "unknown variant `Follow`, ");
  // A variant name is also read from an object with that single key and null as its value.
  EXPECT_EQ(json::from_text<EventKey>(R"({"follow":null})"), EventKey::Follow);
}

}  // namespace
}  // namespace corvalith::core
