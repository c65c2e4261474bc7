/*
 * Awaits six meter readings one after another, pausing on the engine's clock in between, and
 * returns them merged into one value. A failure ends the sampling at once, so the caller gets a
 * result built from all six or an error.
 */
#include "show/rig/audio_level_sampler.hpp"

#include <cstdint>
#include <utility>

#include "core/show/mic_levels.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/studio_host/studio_commands.hpp"

namespace corvalith::show {

namespace {
constexpr int kReadings = 6;
constexpr std::int64_t kApartMs = 300;
}  // namespace

async::Task<engine::EngineResult<json::Value>> sample_audio_levels(const engine::Engine& engine,
                                                                   std::vector<std::string> names) {
  std::vector<json::Value> readings;
  for (int i = 0; i < kReadings; ++i) {
    // Six readings have five pauses, at least 1500 ms in all. Each pause starts after the reading
    // before it has finished, so slow readings lengthen the total.
    if (i > 0) {
      auto waiting = engine.clock().sleep_until_steady_ms(engine.clock().steady_ms() + kApartMs);
      co_await std::move(waiting);
    }
    auto reading = engine::studio_sound_levels(engine, names, false, false);
    auto levels = co_await std::move(reading);
    if (!levels) co_return std::unexpected(std::move(levels.error()));
    readings.push_back(std::move(*levels));
  }
  co_return core::merge_level_samples(readings);
}

}  // namespace corvalith::show
