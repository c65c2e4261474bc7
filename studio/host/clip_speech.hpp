// What goes with a clip's sound to the Studio's speech recognition and what
// comes back: timed pieces of speech in time order.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace corvalith::studio {

struct SpeechSegment {
  std::string text;
  std::uint64_t start_ms = 0;  // from the start of the sound
  std::uint64_t end_ms = 0;
  bool operator==(const SpeechSegment&) const = default;
};

struct TranscribeRequest {
  std::string model;              // path of the speech model file
  std::string language = "auto";  // the model finds it
  bool translate = false;
  // Raised by the asker to stop a recognition still running.
  std::shared_ptr<std::atomic<bool>> abort = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace corvalith::studio
