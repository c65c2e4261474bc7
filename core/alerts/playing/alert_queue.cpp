/*
 * Runs the alert queue as plain functions over an AlertQueue value: a call changes the queue and
 * returns the steps to carry out, in the order they must happen. Alerts start in
 * advance_alert_queue alone; enqueueing, skipping and an overlay's end report call it once they
 * have changed `waiting`, `playing` or `next_at`. Ordinary alerts are sorted in on insertion, so
 * the front of `waiting` is the next to play. No function reads a clock, so time moves on only
 * through the `now` a caller passes.
 */
#include "core/alerts/playing/alert_queue.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/saturating.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

// The keys are written in the order given here. `muted` has a default, so a document without it
// still loads, while one without `tuning` is refused.
CORVALITH_JSON_RECORD_FORM(QueueTuning, "QueueTuning", field("ack_grace_ms", &QueueTuning::ack_grace_ms),
                           field("gap_ms", &QueueTuning::gap_ms), field("stale_after_ms", &QueueTuning::stale_after_ms),
                           field("max_waiting", &QueueTuning::max_waiting))
CORVALITH_JSON_RECORD_FORM(Waiting, "Waiting", field("alert", &Waiting::alert), field("priority", &Waiting::priority),
                           field("enqueued_at", &Waiting::enqueued_at))
CORVALITH_JSON_RECORD_FORM(Playing, "Playing", field("alert", &Playing::alert),
                           field("started_at", &Playing::started_at), field("deadline", &Playing::deadline),
                           field("acknowledged", &Playing::acknowledged))
CORVALITH_JSON_RECORD_FORM(AlertQueue, "AlertQueue", field("tuning", &AlertQueue::tuning),
                           field("waiting", &AlertQueue::waiting), field("playing", &AlertQueue::playing),
                           field("paused", &AlertQueue::paused), field("muted", &AlertQueue::muted, json::kDefault),
                           field("next_at", &AlertQueue::next_at))

namespace {

// Times and durations come from saved documents; keep the sums in range.
std::int64_t add_sat(std::int64_t a, std::int64_t b) { return base::add_saturating(a, b); }

// Used at the start and again on the overlay's first report. With a grace of 5000, a 5000 ms alert
// counted from 400 gets 10400.
std::int64_t deadline_for(const AlertQueue& q, const RenderedAlert& a, std::int64_t now) {
  return add_sat(add_sat(now, static_cast<std::int64_t>(a.duration_ms)), q.tuning.ack_grace_ms);
}

// A design carries its own sound settings beside the alert's, so both sets have to be cleared.
void mute(RenderedAlert& a) {
  a.sound.reset();
  a.tts_text.reset();
  a.tts_audio.reset();
  if (a.design) {
    a.design->look.sound.ref.reset();
    a.design->look.sound.volume = 0;
    a.design->look.motion.impact_sounds = false;
  }
}

// `playing` must be set. The id is copied into the Hide before the reset destroys it. `next_at` is
// left to the caller, because an interrupt wants no gap.
void end_playing(AlertQueue& q, QueueEffects& steps) {
  steps.emplace_back(queue_effect::Hide{q.playing->alert.alert_id});
  q.playing.reset();
}

void append(QueueEffects& to, QueueEffects from) {
  for (auto& s : from) to.push_back(std::move(s));
}

}  // namespace

QueueEffects advance_alert_queue(AlertQueue& q, std::int64_t now) {
  QueueEffects steps;
  if (q.playing) {
    // The deadline itself counts as over: with 7500, a call at 7499 does nothing and one at 7500
    // hides the alert.
    if (now < q.playing->deadline) return steps;
    end_playing(q, steps);
    // The gap counts from this call, not from the deadline, so a late call also delays the next
    // start. With a gap of 0 the check below passes and the same call can show the next alert.
    q.next_at = add_sat(now, q.tuning.gap_ms);
  }
  // Checked after the playing alert has had its chance to end, so a pause does not hold it on
  // screen.
  if (q.paused || now < q.next_at) return steps;
  if (q.tuning.stale_after_ms >= 1) {
    // An alert exactly at the limit stays: at 1001 with a limit of 1000, `oldest` is 1, so one
    // enqueued at 0 goes and one at 1 is kept.
    const std::int64_t oldest = add_sat(now, -q.tuning.stale_after_ms);
    queue_effect::Folded folded;
    std::erase_if(q.waiting, [&](const Waiting& w) {
      if (w.enqueued_at >= oldest) return false;
      folded.alert_ids.push_back(w.alert.alert_id);
      return true;
    });
    if (!folded.alert_ids.empty()) steps.emplace_back(std::move(folded));
  }
  if (q.waiting.empty()) return steps;
  RenderedAlert alert = std::move(q.waiting.front().alert);
  q.waiting.erase(q.waiting.begin());
  // Muting happens at the start, so an alert that waited while muted still has its sound if the
  // queue is unmuted before its turn.
  if (q.muted) mute(alert);
  const std::int64_t deadline = deadline_for(q, alert, now);
  // Show gets a copy, because the next line moves the alert into `playing`.
  steps.emplace_back(queue_effect::Show{alert});
  q.playing = Playing{std::move(alert), now, deadline, false};
  return steps;
}

QueueEffects trim_alert_queue(AlertQueue& q) {
  const std::uint64_t limit = std::max<std::uint64_t>(q.tuning.max_waiting, 1);
  queue_effect::Folded folded;
  while (q.waiting.size() > limit) {
    auto lowest = q.waiting.begin();
    for (auto it = q.waiting.begin(); it != q.waiting.end(); ++it) {
      // The strict comparison picks the entry nearest the front among equals: with a limit of 2
      // and priorities 3, 1, 1, the second entry goes.
      if (it->priority < lowest->priority) lowest = it;
    }
    folded.alert_ids.push_back(std::move(lowest->alert.alert_id));
    q.waiting.erase(lowest);
  }
  QueueEffects steps;
  if (!folded.alert_ids.empty()) steps.emplace_back(std::move(folded));
  return steps;
}

QueueEffects enqueue_alert(AlertQueue& q, RenderedAlert alert, std::int32_t priority, bool interrupt, std::int64_t now) {
  // Refers to `alert`, so it may be used only before the alert is moved into the queue below.
  const auto same = [&](const RenderedAlert& a) { return a.alert_id == alert.alert_id; };
  if (q.playing && same(q.playing->alert)) return {};
  if (std::any_of(q.waiting.begin(), q.waiting.end(), [&](const Waiting& w) { return same(w.alert); })) return {};

  QueueEffects steps;
  if (!interrupt || q.paused) {
    // Stops at the first lower priority, so equals keep their order of arrival: a new 5 joining 5,
    // 5, 1 becomes third.
    const auto at = std::find_if(q.waiting.begin(), q.waiting.end(), [&](const Waiting& w) { return w.priority < priority; });
    q.waiting.insert(at, Waiting{std::move(alert), priority, now});
    // The limit is applied before anything starts, and the new alert may itself be the one folded.
    append(steps, trim_alert_queue(q));
    append(steps, advance_alert_queue(q, now));
    return steps;
  }
  if (q.playing) end_playing(q, steps);
  // Cancels any gap still running, so the interrupting alert starts in this very call.
  q.next_at = now;
  q.waiting.insert(q.waiting.begin(), Waiting{std::move(alert), priority, now});
  append(steps, advance_alert_queue(q, now));
  // Trimmed after the start: the other way round, an interrupting alert of the lowest priority
  // could be folded instead of shown.
  append(steps, trim_alert_queue(q));
  return steps;
}

QueueEffects skip_playing_alert(AlertQueue& q, std::int64_t now) {
  if (!q.playing) return {};
  QueueEffects steps;
  end_playing(q, steps);
  q.next_at = add_sat(now, q.tuning.gap_ms);
  append(steps, advance_alert_queue(q, now));
  return steps;
}

std::vector<std::string> clear_waiting_alerts(AlertQueue& q) {
  std::vector<std::string> ids;
  ids.reserve(q.waiting.size());
  for (auto& w : q.waiting) ids.push_back(std::move(w.alert.alert_id));
  q.waiting.clear();
  return ids;
}

bool attach_alert_speech(AlertQueue& q, std::string_view alert_id, std::string audio) {
  for (auto& w : q.waiting) {
    if (w.alert.alert_id != alert_id) continue;
    // enqueue_alert keeps ids unique, so the first match settles it; false tells the caller the
    // audio was not stored.
    if (!w.alert.tts_text) return false;
    w.alert.tts_audio = std::move(audio);
    return true;
  }
  return false;
}

bool remove_waiting_alert(AlertQueue& q, std::string_view alert_id) {
  return std::erase_if(q.waiting, [&](const Waiting& w) { return w.alert.alert_id == alert_id; }) > 0;
}

std::size_t silence_event_alerts(AlertQueue& q, std::string_view event_id) {
  std::size_t count = 0;
  for (auto& w : q.waiting) {
    if (w.alert.event_id != event_id) continue;
    if (w.alert.tts_text || w.alert.tts_audio) ++count;
    w.alert.tts_text.reset();
    w.alert.tts_audio.reset();
  }
  return count;
}

QueueEffects acknowledge_alert_started(AlertQueue& q, std::string_view alert_id, std::int64_t now) {
  if (!q.playing || q.playing->alert.alert_id != alert_id || q.playing->acknowledged) return {};
  q.playing->acknowledged = true;
  // The first deadline counted from the Show step; this one gives the alert its full duration from
  // the moment the overlay began. `acknowledged` stops later reports from pushing it further.
  q.playing->deadline = deadline_for(q, q.playing->alert, now);
  return {};
}

QueueEffects acknowledge_alert_ended(AlertQueue& q, std::string_view alert_id, std::int64_t now) {
  if (!q.playing || q.playing->alert.alert_id != alert_id) return {};
  // No Hide is issued, since the overlay itself reported the end. The reset must come before
  // advancing, which would otherwise return early or end the alert a second time.
  q.playing.reset();
  q.next_at = add_sat(now, q.tuning.gap_ms);
  return advance_alert_queue(q, now);
}

}  // namespace corvalith::core
