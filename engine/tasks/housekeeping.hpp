// Housekeeping: keeps old chat messages, synthesized speech clips and daily
// transcript files from growing without end. One pass at once, then one every six
// hours; each step runs as one blocking job, awaited one at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::seconds kHousekeepingSleep{21'600};
inline constexpr std::int64_t kSpeechClipKeepMs = 3'600'000;

struct HousekeepingPass {
  EngineResult<std::uint64_t> chat_removed = 0;
  EngineResult<std::uint64_t> speech_removed = 0;
  std::optional<std::uint64_t> transcripts_removed;  // none without a data folder
};

// The media ids that must survive this pass whatever their age.
[[nodiscard]] async::Task<std::vector<std::string>> speech_keep_list(EngineRef engine);

[[nodiscard]] async::Task<HousekeepingPass> housekeeping_pass(EngineRef engine);

// Never returns.
[[nodiscard]] async::Task<void> run_housekeeping(EngineRef engine);

}  // namespace corvalith::engine
