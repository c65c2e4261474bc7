// Away mode: while live, the BRB scene goes on by itself after the show's
// microphones have been quiet for the scene settings' away minutes, and off
// again once the streamer talks for two checks in a row. Only with the
// built-in Studio, whose meters it reads once a second; it never takes off a
// BRB scene that someone else put on.
//
//   start_away_mode(engine);   // once, where the show's tasks start
#pragma once

#include <cstdint>
#include <optional>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

inline constexpr std::int64_t kAwayCheckMs = 1000;
// A longer gap between checks (the computer slept) starts the quiet run over.
inline constexpr std::int64_t kAwayGapMs = 5000;
inline constexpr std::uint32_t kAwayTalkChecks = 2;

// What away mode remembers between checks, in memory only.
struct AwayState {
  std::int64_t last_tick_ms = 0;  // the engine's steady clock
  std::optional<std::int64_t> quiet_since_ms;
  std::uint32_t talk_seconds = 0;
  bool our_brb = false;  // the BRB scene on program is away mode's
};

// BRB under the away reason; the show's microphones are left unmuted so that
// away mode still hears the streamer come back.
[[nodiscard]] async::Task<engine::EngineResult<void>> set_brb_with_show_mics(const engine::Engine& engine, bool on);

// One check, at the engine clock's now.
[[nodiscard]] async::Task<void> check_away(engine::EngineRef engine, AwayState& state);

// Never returns while the engine runs.
[[nodiscard]] async::Task<void> run_away_mode(engine::EngineRef engine);

void start_away_mode(const engine::EngineRef& engine);

}  // namespace corvalith::show
