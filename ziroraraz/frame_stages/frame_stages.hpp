// Frame-stage statistics: one process-wide table of timing windows for the stages
// of a frame, so a slow frame can be traced to its cause. The frame adds to each
// stage's pending sum, the loop rolls the sums into samples at the end of every
// frame, and every 5 s a snapshot gives count, mean, 99th percentile and maximum
// per stage and resets the table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::ziroraraz {

enum class FrameStage : std::uint8_t {
  Lock = 0,
  Gather,
  Upload,
  Misc,
  Draw,
  GpuWait,
  Poll,
  Encode,
  Tail,
  Total,
  Preview,
  PreviewPresent,
};
inline constexpr std::size_t kFrameStageCount = 12;
inline constexpr std::size_t kStageWindow = 512;

[[nodiscard]] std::string_view frame_stage_name(FrameStage s);

struct StageSummary {
  std::string name;
  std::uint64_t count = 0;
  float mean_ms = 0;
  float p99_ms = 0;
  float max_ms = 0;
};

struct FrameStageSnapshot {
  std::vector<StageSummary> stages;
  std::uint64_t forced_gpu_waits = 0;
};

// Adds the time from `clock` (engine clock, ns) to now to the stage, moves the clock
// to now and answers the elapsed ns.
std::uint64_t mark_stage(std::uint64_t& clock, FrameStage stage, std::uint64_t now);
void add_stage_since(std::uint64_t start, FrameStage stage, std::uint64_t now);
void record_stage_sample(FrameStage stage, std::uint64_t duration_ns);
void roll_frame_stages();
void count_forced_gpu_wait();
[[nodiscard]] FrameStageSnapshot take_stage_snapshot();
[[nodiscard]] std::string format_stage_report(const std::vector<StageSummary>& stages, std::uint64_t forced_gpu_waits);

}  // namespace corvalith::ziroraraz
