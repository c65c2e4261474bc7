// The speech that waits for the streamer's approval (table `tts_pending`): the
// pipeline holds a message there, and the whole list goes to the page as the
// live frame "tts_pending" after every change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/tables/speech/tts_pending.hpp"

namespace corvalith::engine {

// One waiting item as the page and the route show it.
struct PendingSpeechItem {
  std::string id;
  std::string event_id;
  std::string platform;  // "corvalith" when the row has none
  std::string name;      // "Someone" when the row has none
  std::string text;
  std::optional<std::string> amount;  // written as null when none
  std::int64_t received_at = 0;       // the row's created_at
  bool operator==(const PendingSpeechItem&) const = default;
};
CORVALITH_JSON_RECORD(PendingSpeechItem);

inline constexpr std::size_t kPendingSpeechListed = 500;

// Oldest first, at most 500.
[[nodiscard]] async::Task<EngineResult<std::vector<PendingSpeechItem>>> list_tts_pending(Engine& engine);

// Publishes the "tts_pending" frame with the whole list; a failed read sends nothing.
[[nodiscard]] async::Task<void> publish_tts_pending(Engine& engine);

// Stores the item (a failure is dropped: the list goes out without it), then
// publishes the list.
[[nodiscard]] async::Task<void> hold_speech_for_approval(EngineRef engine, store::PendingTts item);

}  // namespace corvalith::engine
