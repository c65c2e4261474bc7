// The automatic configuration as others see it: its view taken under the
// record's mutex, the "auto_config" live frame, and the refusal every output
// start makes while the encoder benchmark runs.
#pragma once

#include "engine/error.hpp"
#include "studio/settings/auto_config_view.hpp"

namespace corvalith::engine {

class Engine;

[[nodiscard]] studio::AutoConfigView auto_config_view(Engine& engine);
void autoconfig_progress_json(Engine& engine, const studio::AutoConfigView& view);
// 409 "benchmark_running" while a benchmark runs.
[[nodiscard]] EngineResult<void> refuse_while_benchmark_runs(const Engine& engine);

}  // namespace corvalith::engine
