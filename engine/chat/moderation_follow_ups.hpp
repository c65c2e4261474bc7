// What follows the moderation of a chatter: the timeout is counted on their
// viewer record, and their chat messages that wait for speech approval are
// deleted so they can never be read aloud (a failed delete warns the page and
// tries again three times, 250 ms apart). An empty user id is never used:
// it would match every row without an id.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

inline constexpr int kModeratedSpeechRetries = 3;

[[nodiscard]] async::Task<void> count_timeout(EngineRef engine, core::Platform platform, std::string user_id);
[[nodiscard]] async::Task<void> drop_moderated_tts(EngineRef engine, core::Platform platform, std::string user_id);

}  // namespace corvalith::engine
