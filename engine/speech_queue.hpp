// The chat speech queue: chat messages that viewers asked to have read aloud,
// between the event pipeline that admits them (queue limit, per-viewer cooldown)
// and the speech task that takes them one at a time (one speaking at once, the
// global cooldown between two). The caller holds the queue's mutex around both.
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

// The queue with its lock and the wake-up the pipeline raises after an admission.
struct ChatSpeech {
  mutable std::mutex mutex;
  ChatSpeechQueue queue;
  async::Notify wake;
};

enum class Admission : std::uint8_t { Admitted = 0, QueueFull = 1, CoolingDown = 2 };

// Refuses a viewer whose last admitted request is less than `cooldown_s` old;
// otherwise records `now` for them, keeping at most 2,000 viewers.
bool check_viewer_cooldown(std::map<std::string, std::int64_t>& viewer_last, std::string_view viewer,
                           std::uint32_t cooldown_s, std::int64_t now_ms);

Admission admit_chat_speech(ChatSpeechQueue& q, ChatSpeechRequest request, std::string_view viewer,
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

SpeechStep next_chat_speech(ChatSpeechQueue& q, std::int64_t now_ms, std::uint32_t global_cooldown_s);

// A copy of the queue's audio ids, taken under its mutex.
std::vector<std::string> speech_queue_audio_ids(const ChatSpeech& speech);

}  // namespace corvalith::engine
