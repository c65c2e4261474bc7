/*
 * Decides which chat messages are read aloud and when. An admitted request waits in `pending`;
 * next_chat_speech moves the front one into `recent` marked as speaking, and hands it out with a
 * sequence number. While that mark stands nothing else is handed out, and the gap counts from
 * `last_spoken_at`; the rules here only read these two, so the user of the queue has to update
 * them when a speech ends. ChatSpeech runs the same rules under its mutex.
 */
#include "engine/alerts/speech_queue.hpp"

#include <algorithm>
#include <limits>

namespace corvalith::engine {

bool check_viewer_cooldown(std::map<std::string, std::int64_t>& viewer_last, std::string_view viewer,
                           std::uint32_t cooldown_s, std::int64_t now_ms) {
  const std::string key(viewer);
  if (auto it = viewer_last.find(key); it != viewer_last.end()) {
    // Widened before multiplying, since a 32-bit product would wrap for large cooldowns. A refusal
    // returns before the time is recorded, so asking again too early doesn't prolong the wait.
    if (now_ms - it->second < static_cast<std::int64_t>(cooldown_s) * 1000) return false;
  }
  viewer_last[key] = now_ms;
  // A call adds at most one viewer, so removing one entry restores the bound. The viewer removed
  // loses their remaining cooldown.
  if (viewer_last.size() > kMaxCooldownViewers) {
    auto oldest = std::min_element(viewer_last.begin(), viewer_last.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    viewer_last.erase(oldest);
  }
  return true;
}

Admission admit_chat_speech(ChatSpeechQueue& q, ChatSpeechRequest request, std::string_view viewer,
                            std::uint32_t queue_limit, std::uint32_t cooldown_s, std::int64_t now_ms) {
  // Checked before the cooldown, because that check records the time: in the other order a viewer
  // turned away by a full queue would still have to sit out a cooldown.
  if (q.pending.size() >= std::max<std::uint32_t>(queue_limit, 1)) return Admission::QueueFull;
  if (!check_viewer_cooldown(q.viewer_last, viewer, cooldown_s, now_ms)) return Admission::CoolingDown;
  q.pending.push_back(std::move(request));
  return Admission::Admitted;
}

SpeechStep next_chat_speech(ChatSpeechQueue& q, std::int64_t now_ms, std::uint32_t global_cooldown_s) {
  if (std::any_of(q.recent.begin(), q.recent.end(), [](const RecentSpeech& r) { return r.speaking; })) {
    return NothingNow{};
  }
  if (q.pending.empty()) return NothingNow{};
  // The larger of the two gaps wins and a negative floor counts as 0: a floor of -5 with a 2 s
  // cooldown gives 2000 ms.
  const std::int64_t gap = std::max<std::int64_t>(std::max<std::int64_t>(q.min_gap_ms, 0),
                                                  static_cast<std::int64_t>(global_cooldown_s) * 1000);
  if (gap > 0 && q.last_spoken_at) {
    // A clock that went back counts as no time passed, so the wait never exceeds the gap.
    std::int64_t elapsed = 0;
    if (__builtin_sub_overflow(now_ms, *q.last_spoken_at, &elapsed)) elapsed = std::numeric_limits<std::int64_t>::max();
    elapsed = std::max<std::int64_t>(elapsed, 0);
    if (elapsed < gap) return WaitMs{gap - elapsed};
  }
  ChatSpeechRequest request = std::move(q.pending.front());
  q.pending.pop_front();
  // Numbers start at 1, and after the largest value the counter wraps to 0 and is moved on to 1,
  // so 0 is never given to a speech.
  if (++q.next_seq == 0) q.next_seq = 1;
  // Copies the fields, since the request itself is moved into the result just below.
  q.recent.push_back(RecentSpeech{request.id, request.text, request.name, request.voice, q.next_seq, true,
                                  request.platform});
  return NextSpeech{std::move(request), q.next_seq};
}

Admission ChatSpeech::admit(ChatSpeechRequest request, std::string_view viewer, std::uint32_t queue_limit,
                            std::uint32_t cooldown_s, std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  return admit_chat_speech(queue_, std::move(request), viewer, queue_limit, cooldown_s, now_ms);
}

SpeechStep ChatSpeech::next(std::int64_t now_ms, std::uint32_t global_cooldown_s) {
  std::lock_guard lock(mutex_);
  return next_chat_speech(queue_, now_ms, global_cooldown_s);
}

std::vector<std::string> ChatSpeech::audio_ids() const {
  std::lock_guard lock(mutex_);
  return queue_.audio_ids;
}

}  // namespace corvalith::engine
