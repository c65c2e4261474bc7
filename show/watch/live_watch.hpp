// The live watch: one task of the process that looks at the built-in Studio's
// stream every 2 s. From its stream output it decides whether the streamer is
// live and starts the per-stream watches afresh at every change. Live or not it
// passes the Studio's notices on to the page; while live it marks scene
// changes, drives auto quality, keeps the stream's health verdict, and raises
// the live alerts. Nothing in a pass fails the task: a step whose read failed
// is skipped, and the next tick starts afresh.
//
//   start_live_watch(engine);   // once, where the background tasks start
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/show/stream_health.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

inline constexpr std::chrono::milliseconds kLiveWatchTick{2000};

// What the task keeps between its ticks.
struct LiveWatchTask {
  bool was_live = false;
};

// Live only while the stream output's status says "active": true.
[[nodiscard]] bool stream_status_live(const std::optional<json::Value>& status);

// The health sample of one statistics document; `reconnecting` from elsewhere
// when the document doesn't say so itself.
[[nodiscard]] core::HealthSample health_sample(const json::Value& stats, std::uint64_t platform_dropped,
                                               std::int64_t now_ms, std::uint8_t quality_pct, bool reconnecting,
                                               bool paused);

// One tick's pass, every step awaited to its end.
[[nodiscard]] async::Task<void> live_watch_pass(engine::EngineRef engine, LiveWatchTask& task);

// Never returns; the runtime's shut-down ends it. Ticks missed by a long pass
// follow at once, one after another.
[[nodiscard]] async::Task<void> run_live_watch(engine::EngineRef engine);

// Starts the task on the engine's runtime the first time; later calls do nothing.
void start_live_watch(const engine::EngineRef& engine);

}  // namespace corvalith::show
