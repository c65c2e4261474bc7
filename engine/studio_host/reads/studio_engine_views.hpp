// The engine's view of the Studio's live captions: requests are checked and
// completed with the speech model's file here before they reach the Studio. It
// fails with 422 "studio_unavailable" without a desktop Studio.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "studio/host/changes/captions_task.hpp"

namespace corvalith::engine {

class Engine;

// None: only read the captions' state.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_captions(const Engine& engine,
                                                                     std::optional<studio::CaptionsSet> change);

// The first refusal of the request's members, if any.
[[nodiscard]] std::optional<std::string> check_captions_request(const studio::CaptionsSet& request);
// Speech and dictation failures are 422 "captions_unavailable"; the rest as any Studio failure.
[[nodiscard]] EngineError describe_captions_error(std::string text);

}  // namespace corvalith::engine
