/*
 * Applies the stage's sound settings to the media engine and reads source levels from it for the
 * meters. The monitoring device is kept in the stage's services, where set_monitoring stores it
 * and prepare_engine_sound picks it up for the engine it is given.
 */
#include "studio/own_engine/engine_sound.hpp"

#include "base/log.hpp"
#include "base/try.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {
constexpr base::LogTarget kTarget{"corvalith::studio"};

// Gives null instead of starting an engine, also when the cell can't be read.
std::shared_ptr<ziroraraz::MediaEngine> engine_if_running(Stage& stage) {
  auto cell = stage.engine.read();
  return cell ? **cell : nullptr;
}
}  // namespace

// Both "" and "default" become nullopt, which the callers of start_monitoring turn into an empty
// device name.
std::optional<std::string> monitoring_choice(std::string_view device) {
  if (device.empty() || device == "default") return std::nullopt;
  return std::string(device);
}

void prepare_engine_sound(const Stage& stage, const std::shared_ptr<ziroraraz::MediaEngine>& engine) {
  const auto& sound = stage.services.engine;
  // A failure is only logged, so the remaining settings and the meters are still set up.
  if (auto started = engine->start_monitoring(true, sound.monitoring_device.value_or("")); !started) {
    base::log_warn(kTarget, "monitoring couldn't start: {}", ziroraraz::engine_error_text(started.error()));
  }
  engine->set_true_peak(sound.true_peak);
  engine->set_low_latency_audio(sound.low_latency_audio);
  set_meter_engine(engine);
}

StageResult<void> set_monitoring(Stage& stage, std::string_view device) {
  // Stored before the engine is asked for, so the choice stays even if starting the engine or
  // monitoring fails.
  stage.services.engine.monitoring_device = monitoring_choice(device);
  CORVALITH_TRY(auto engine, running_engine(stage));
  if (auto started = engine->start_monitoring(true, stage.services.engine.monitoring_device.value_or(""));
      !started) {
    return std::unexpected(StageError{ziroraraz::engine_error_text(started.error())});
  }
  return {};
}

MeterMap source_levels(Stage& stage, const std::vector<std::string>& names, bool vertical,
                       std::chrono::steady_clock::time_point now) {
  auto engine = engine_if_running(stage);
  if (!engine) {
    // With no names asked for, there is no reason to start an engine.
    if (names.empty()) return {};
    // After a failed start at time t, calls before t + kMeterStartRetry return empty at once,
    // which keeps frequent meter reads from repeating the start and its warning.
    if (stage.meter_retry_at && now < *stage.meter_retry_at) return {};
    auto started = running_engine(stage);
    if (!started) {
      base::log_warn(kTarget, "the engine could not start for the level meters; trying again in a while error={}",
                     started.error().text);
      stage.meter_retry_at = now + kMeterStartRetry;
      return {};
    }
    stage.meter_retry_at.reset();
    engine = std::move(*started);
  }
  return level_reading(*engine, names, vertical);
}

}  // namespace corvalith::studio
