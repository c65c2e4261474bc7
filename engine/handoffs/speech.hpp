// What the engine hands to the speech owner: the cloud voice that turns an
// alert's text into a stored clip (a `media` row), for the alert queue.
#pragma once

#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

class Speech {
 public:
  virtual ~Speech() = default;
  // The id of the `media` row that holds the clip; none when the voice is
  // unavailable or failed (the owner logs why).
  virtual async::Task<std::optional<std::string>> cloud_tts_synthesize(EngineRef engine, std::string text) = 0;
};

[[nodiscard]] async::Task<std::optional<std::string>> cloud_tts_synthesize(EngineRef engine, std::string text);

}  // namespace corvalith::engine
