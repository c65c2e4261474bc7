/*
 * Gathers stage timings in one static table behind one mutex. mark_stage and add_stage_since add
 * to a stage's pending sum, and roll_frame_stages turns the sums of the stages up to Total into
 * one sample each. The stages after Total aren't rolled, so they get samples through
 * record_stage_sample alone. take_stage_snapshot summarises and clears everything, so time added
 * but not yet rolled is lost and it belongs after a roll.
 */
#include "ziroraraz/frame_stages/frame_stages.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fmt/core.h>

namespace corvalith::ziroraraz {
namespace {

// Indexed by the enum's value, so the order must match FrameStage.
constexpr std::array<std::string_view, kFrameStageCount> kNames = {
    "lock", "gather", "upload", "misc", "draw", "gpu_wait", "poll", "encode", "tail", "total", "preview",
    "preview_present"};

// The count, sum and maximum cover all samples since the last snapshot, while the array keeps the
// latest 512, so a maximum can come from a sample that the percentile no longer sees.
struct StageStats {
  std::array<float, kStageWindow> samples{};
  std::uint64_t count = 0;
  double sum = 0;
  float pending = 0;
  float max = 0;
};

struct Table {
  std::mutex lock;
  std::array<StageStats, kFrameStageCount> stages{};
  std::uint64_t forced_gpu_waits = 0;
};

Table& table() {
  static Table t;  // lives for the process; never freed
  return t;
}

float ms_of(std::uint64_t ns) { return static_cast<float>(static_cast<double>(ns) / 1e6); }

void add_sample(StageStats& s, float v) {
  // The array is used as a ring: sample 512, counting from 0, overwrites place 0.
  s.samples[s.count % kStageWindow] = v;
  s.count++;
  s.sum += static_cast<double>(v);
  if (v > s.max) s.max = v;
}

}  // namespace

std::string_view frame_stage_name(FrameStage s) { return kNames[static_cast<std::size_t>(s)]; }

std::uint64_t mark_stage(std::uint64_t& clock, FrameStage stage, std::uint64_t now) {
  // A clock ahead of now counts as 0; the unsigned subtraction would otherwise wrap to a huge
  // time.
  const auto elapsed = now > clock ? now - clock : 0;
  {
    std::lock_guard guard(table().lock);
    table().stages[static_cast<std::size_t>(stage)].pending += ms_of(elapsed);
  }
  clock = now;
  return elapsed;
}

void add_stage_since(std::uint64_t start, FrameStage stage, std::uint64_t now) {
  const auto elapsed = now > start ? now - start : 0;
  std::lock_guard guard(table().lock);
  table().stages[static_cast<std::size_t>(stage)].pending += ms_of(elapsed);
}

void record_stage_sample(FrameStage stage, std::uint64_t duration_ns) {
  std::lock_guard guard(table().lock);
  add_sample(table().stages[static_cast<std::size_t>(stage)], ms_of(duration_ns));
}

void roll_frame_stages() {
  std::lock_guard guard(table().lock);
  for (std::size_t i = 0; i <= static_cast<std::size_t>(FrameStage::Total); ++i) {
    auto& s = table().stages[i];
    const float v = s.pending;
    s.pending = 0;
    // A stage the frame never touched adds a 0 sample, so its mean is per frame, not per use.
    add_sample(s, v);
  }
}

void count_forced_gpu_wait() {
  std::lock_guard guard(table().lock);
  table().forced_gpu_waits++;
}

FrameStageSnapshot take_stage_snapshot() {
  FrameStageSnapshot out;
  out.stages.reserve(kFrameStageCount);
  std::lock_guard guard(table().lock);
  for (std::size_t i = 0; i < kFrameStageCount; ++i) {
    auto& s = table().stages[i];
    if (s.count > 0) {
      // Until the ring is full, just the first n places belong to this period; the rest may hold
      // old samples, because the reset below clears the count and not the array.
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(s.count, kStageWindow));
      std::array<float, kStageWindow> sorted{};
      std::copy(s.samples.begin(), s.samples.begin() + static_cast<std::ptrdiff_t>(n), sorted.begin());
      std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n));
      // The nearest-rank percentile: for n = 512, 506.88 rounds up to rank 507, which is index
      // 506; for n = 1 it is index 0.
      const float kf = std::ceil(static_cast<float>(n) * 0.99F);
      const auto k = kf > 0 ? static_cast<std::size_t>(kf) : 0;
      const std::size_t index = k == 0 ? 0 : std::min(k, n) - 1;
      out.stages.push_back({std::string(kNames[i]), s.count, static_cast<float>(s.sum / static_cast<double>(s.count)),
                            sorted[index], s.max});
    }
    s.count = 0;
    s.sum = 0;
    s.pending = 0;
    s.max = 0;
  }
  out.forced_gpu_waits = table().forced_gpu_waits;
  table().forced_gpu_waits = 0;
  return out;
}

std::string format_stage_report(const std::vector<StageSummary>& stages, std::uint64_t forced_gpu_waits) {
  std::string out;
  for (const auto& s : stages) {
    // Anything smaller would print as 0.0 three times.
    if (s.max_ms < 0.05F) continue;
    out += fmt::format("{}={:.1f}/{:.1f}/{:.1f}", s.name, s.mean_ms, s.p99_ms, s.max_ms);
    // The frame roll doesn't sample these two, so their count can differ from the number of frames
    // and is shown.
    if (s.name == "preview" || s.name == "preview_present") out += fmt::format("(n={})", s.count);
    out += ' ';
  }
  out += fmt::format("forced_gpu_waits={}", forced_gpu_waits);
  return out;
}

}  // namespace corvalith::ziroraraz
