// The Studio's vertical stream following its main one while no go-live session
// runs: into the local ingest under the vertical key while the main output
// streams and a vertical destination is enabled, stopped otherwise. Every call
// asks the Studio again, so a start or stop that went astray is mended by the
// next one.
//
//   auto note = co_await sync_vertical_stream(engine);  // a sentence for the user, or none
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::string_view kNoVerticalPicture =
    "A vertical platform is on, but there's no vertical picture: add one in Go live.";
inline constexpr std::string_view kVerticalDidntStart = "The vertical stream didn't start; the wide one did.";

// The caller holds the go-live lock. Never fails: what went wrong is the note,
// or (for a stop) a warning in the log.
[[nodiscard]] async::Task<std::optional<std::string>> sync_vertical_stream(const Engine& engine);

}  // namespace corvalith::engine
