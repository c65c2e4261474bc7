// The chat speech queue: chat messages that viewers asked to have read aloud,
// between the event pipeline that admits them (queue limit, per-viewer cooldown)
// and the speech task that takes them one at a time (one speaking at once, the
// global cooldown between two). The rules work on a plain ChatSpeechQueue; the
// engine's ChatSpeech keeps one behind its mutex with the wake-up signal.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/async/notify.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kMaxCooldownViewers = 2000;

struct ChatSpeechRequest {
  std::string id;  // "chat-tts-" and a new ULID
  std::string text;
  std::optional<std::string> name;   // the sender's display name, when it is read out
  std::optional<std::string> voice;
  std::uint8_t platform = 0;
};

struct RecentSpeech {
  std::string id;
  std::string text;
  std::optional<std::string> name;
  std::optional<std::string> voice;
  std::uint64_t seq = 0;
  bool speaking = true;  // until the speech task has finished it
  std::uint8_t platform = 0;
};

struct ChatSpeechQueue {
  std::optional<std::int64_t> last_spoken_at;
  std::deque<ChatSpeechRequest> pending;
  std::vector<RecentSpeech> recent;
  std::map<std::string, std::int64_t> viewer_last;  // "platform:identity" -> Unix ms
  std::int64_t min_gap_ms = 0;
  std::uint64_t next_seq = 0;
  std::vector<std::string> audio_ids;  // media ids of clips made for the queue
};

enum class Admission : std::uint8_t { Admitted = 0, QueueFull = 1, CoolingDown = 2 };

// Refuses a viewer whose last admitted request is less than `cooldown_s` old;
// otherwise records `now` for them, keeping at most 2,000 viewers.
[[nodiscard]] bool check_viewer_cooldown(std::map<std::string, std::int64_t>& viewer_last, std::string_view viewer,
                           std::uint32_t cooldown_s, std::int64_t now_ms);

[[nodiscard]] Admission admit_chat_speech(ChatSpeechQueue& q, ChatSpeechRequest request, std::string_view viewer,
                            std::uint32_t queue_limit, std::uint32_t cooldown_s, std::int64_t now_ms);

struct NothingNow {};
struct WaitMs {
  std::int64_t ms = 0;
};
struct NextSpeech {
  ChatSpeechRequest request;
  std::uint64_t seq = 0;
};
using SpeechStep = std::variant<NothingNow, WaitMs, NextSpeech>;

[[nodiscard]] SpeechStep next_chat_speech(ChatSpeechQueue& q, std::int64_t now_ms, std::uint32_t global_cooldown_s);

// The queue with its mutex, held only for one rule's step, and the wake-up the
// pipeline raises after an admission.
class ChatSpeech {
 public:
  [[nodiscard]] Admission admit(ChatSpeechRequest request, std::string_view viewer, std::uint32_t queue_limit,
                                std::uint32_t cooldown_s, std::int64_t now_ms);
  [[nodiscard]] SpeechStep next(std::int64_t now_ms, std::uint32_t global_cooldown_s);
  // `f` changes the queue in place under the mutex; it must not wait.
  template <class F>
  auto update(F&& f) {
    std::lock_guard lock(mutex_);
    return f(queue_);
  }
  // A copy of the queue's audio ids.
  [[nodiscard]] std::vector<std::string> audio_ids() const;

  void wake() { wake_.raise(); }
  [[nodiscard]] async::Task<void> wait_for_wake() { return wake_.wait(); }

 private:
  mutable std::mutex mutex_;
  ChatSpeechQueue queue_;
  async::Notify wake_;
};

}  // namespace corvalith::engine
