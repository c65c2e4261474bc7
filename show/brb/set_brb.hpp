// The be-right-back break on whichever producer runs the program: on, it keeps
// the scene on air, switches to the BRB scene of the Scenes settings and mutes
// that list's sources; off, it goes back (to the kept scene, else the show's live
// scene) and unmutes them. A reason code says what holds the break on: 0 is the
// manual switch, whose "off" ends the break whatever started it.
//
//   auto brb = co_await set_brb(engine, kManualBrb, true, {});
//   // {"on": true, "scene": "BRB"}, also published as the live frame "brb"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

inline constexpr std::uint8_t kManualBrb = 0;
inline constexpr std::uint8_t kAdBreakBrb = 1;
inline constexpr std::uint8_t kAwayBrb = 2;
// The live watch holds the break while a show camera is black.
inline constexpr std::uint8_t kBlackCameraBrb = 3;

// `spared`: sources of the mute list left alone.
[[nodiscard]] async::Task<engine::EngineResult<json::Value>> set_brb(const engine::Engine& engine, std::uint8_t reason,
                                                                     bool on, std::vector<std::string> spared);

}  // namespace corvalith::show
