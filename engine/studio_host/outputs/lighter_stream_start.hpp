// Whether the Studio's lighter stream should run now, and starting or stopping
// it to match: it runs for destinations that asked for it and WebRTC simulcast
// without a budget check, and for those moved to it for a slow route while
// this computer can take the extra encode. It goes into the local ingest under
// the main key and "l". Every call decides afresh and asks the Studio.
//
//   auto note = co_await start_lighter_stream(engine, golive_config_clone(engine.golive()));
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::string_view kLighterDidntStart = "The lighter stream didn't start; the full one did.";

// Never fails: a start that didn't work is the note (the destinations moved to
// the lighter route go back to the full stream then), a stop is only logged.
[[nodiscard]] async::Task<std::optional<std::string>> start_lighter_stream(const Engine& engine,
                                                                           golive::GoLiveConfig config);

}  // namespace corvalith::engine
