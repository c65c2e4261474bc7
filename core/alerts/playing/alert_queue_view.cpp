/*
 * Copies out of the queue what may be shown to a client, and lists the speech clips its alerts
 * hold. Taking the clip list before and after a change and passing both to speech_media_released
 * gives the clips the change let go.
 */
#include "core/alerts/playing/alert_queue_view.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

CORVALITH_JSON_RECORD_FORM(PlayingView, "PlayingView", field("alert", &PlayingView::alert),
                           field("started_at", &PlayingView::started_at))
CORVALITH_JSON_RECORD_FORM(AlertQueueView, "AlertQueueView", field("paused", &AlertQueueView::paused),
                           field("muted", &AlertQueueView::muted), field("playing", &AlertQueueView::playing),
                           field("waiting", &AlertQueueView::waiting))

AlertQueueView snapshot_alert_queue(const AlertQueue& q) {
  // Filled by position, so these values must follow the member order of AlertQueueView.
  AlertQueueView view{q.waiting, std::nullopt, q.paused, q.muted};
  if (q.playing) view.playing = PlayingView{q.playing->alert, q.playing->started_at};
  return view;
}

json::Value alert_queue_state_to_json(const AlertQueue& q) { return json::to_value(snapshot_alert_queue(q)); }

std::vector<std::string> queued_speech_media(const AlertQueue& q) {
  std::vector<std::string> ids;
  if (q.playing && q.playing->alert.tts_audio) ids.push_back(*q.playing->alert.tts_audio);
  for (const auto& w : q.waiting) {
    if (w.alert.tts_audio) ids.push_back(*w.alert.tts_audio);
  }
  return ids;
}

std::vector<std::string> speech_media_released(const std::vector<std::string>& before,
                                                const std::vector<std::string>& after) {
  std::vector<std::string> gone;
  for (const auto& id : before) {
    // Tests presence, not counts: a clip held by two alerts is not released while one of them
    // remains. An id that stands twice in `before` and is gone from `after` is returned twice.
    if (std::find(after.begin(), after.end(), id) == after.end()) gone.push_back(id);
  }
  return gone;
}

}  // namespace corvalith::core
