/*
 * Times one encoder at one size and rate and turns the figures into an AutoConfigCandidate.
 * measure_encoder_candidate takes its frames from the caller's cache or makes them, runs the two
 * passes on separately opened encoders with the same settings, and leaves the judgement to
 * bench_candidate_verdict. The cache is keyed by size, so candidates of one size encode the same
 * pictures and can be compared. There are three ways out: a result, an empty value once the flag
 * is seen, or a BenchFailure with a message.
 */
#include "studio/outputs/bench_measure.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "base/text/ascii.hpp"
#include "golive/encoder_bench/bench_verdicts.hpp"
#include "ziroraraz/encode/video_encoder_open.hpp"

namespace corvalith::studio {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kMinKbps = 500;
constexpr std::uint32_t kMaxKbps = 60000;
constexpr std::uint32_t kMinRealtimeFrames = 10;
constexpr std::uint32_t kRealtimeWarmupCap = 3;
// A floor for the average, so that 1000 / avg stays finite: at most 20000 fps.
constexpr double kMinWallAverageMs = 0.05;
// The longest single sleep while pacing, so a set flag is noticed soon even at low frame rates.
constexpr auto kSleepSlice = std::chrono::milliseconds(20);

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The sum is taken in 64 bits, so two 32-bit counts can't wrap before the limit is applied.
std::uint32_t add_saturating(std::uint32_t a, std::uint64_t b) {
  const std::uint64_t s = static_cast<std::uint64_t>(a) + b;
  return s > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                       : static_cast<std::uint32_t>(s);
}

// Both planes have a stride of `width` bytes: a chroma row holds half as many samples, but each is
// a U and V pair.
ziroraraz::EncoderPicture picture_of(const BenchFrame& f, std::uint32_t width) {
  return ziroraraz::Nv12PictureView{f.y, f.uv, width, width};
}

BenchFailure failure(const BenchCandidate& c, std::string_view what, const ziroraraz::EngineError& e) {
  return {c.label + std::string(what) + ziroraraz::to_text(e)};
}

}  // namespace

// The first line sums all processors; the space in "cpu " tells it from "cpu0". The counters run
// from boot, so a load figure needs the difference of two readings. A missing file or a line
// without numbers gives nothing.
std::optional<CpuTicks> read_cpu_ticks() {
  std::ifstream in("/proc/stat");
  std::string line;
  if (!std::getline(in, line) || !line.starts_with("cpu ")) return std::nullopt;
  std::istringstream fields(line.substr(4));
  CpuTicks t;
  std::uint64_t v = 0;
  for (int i = 0; fields >> v; ++i) {
    t.total += v;
    if (i != 3 && i != 4) t.busy += v;  // idle and iowait are not work
  }
  if (t.total == 0) return std::nullopt;
  return t;
}

// The result is the position in kX264Presets, so "UltraFast" gives 0. The length is checked before
// the lower-case copy is made.
std::optional<std::uint8_t> parse_x264_preset(std::string_view name) {
  if (name.size() > 15) return std::nullopt;
  const std::string lower = base::ascii_lower(name);
  for (std::size_t i = 0; i < std::size(ziroraraz::kX264Presets); ++i) {
    if (ziroraraz::kX264Presets[i] == lower) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

ziroraraz::VideoEncodeSettings bench_encoder_settings(const BenchCandidate& c, const BenchRung& rung,
                                                      std::uint32_t bitrate_kbps) {
  ziroraraz::VideoEncodeSettings s;
  s.rate_control = ziroraraz::RateControl::Cbr;
  s.width = rung.width;
  s.height = rung.height;
  s.fps_num = std::max<std::uint32_t>(rung.fps, 1);
  s.fps_den = 1;
  // A request of 100 kbps is encoded at 500; the same limits apply again when the pick is made.
  s.kbps = std::clamp(bitrate_kbps, kMinKbps, kMaxKbps);
  s.keyframe_s = 2;
  s.profile = 2;
  // Hardware candidates carry no preset, so the settings keep their default there.
  if (c.preset) s.preset = parse_x264_preset(*c.preset);
  s.hevc = false;
  s.nv12 = true;
  s.software = c.family == EncoderFamily::X264;
  return s;
}

BenchMeasurement measure_encoder_candidate(ziroraraz::Compositor* compositor, BenchWorkloadCache& cache, const BenchCandidate& candidate,
                                           const BenchRung& rung_in, std::uint32_t bitrate_kbps, const BenchPlan& plan,
                                           const std::shared_ptr<std::atomic<bool>>& cancel,
                                           const BenchLoadSampler& load) {
  // A rate of 0 becomes 1 here because the step and the interval below divide by it.
  const BenchRung rung{rung_in.width, rung_in.height, std::max<std::uint32_t>(rung_in.fps, 1)};
  if (cancel->load()) return std::nullopt;
  const auto started = Clock::now();
  const auto key = std::pair{rung.width, rung.height};
  if (!cache.contains(key)) {
    std::optional<BenchWorkload> made;
    if (compositor != nullptr) {
      // Two layers to tell apart: an error means the compositor failed and the processor draws
      // instead, while a value that is empty inside means the flag was set.
      auto drawn = compositor_workload(*compositor, rung.width, rung.height, *cancel);
      if (drawn && !*drawn) return std::nullopt;
      if (drawn) made = std::move(**drawn);
    }
    if (!made) made = cpu_workload(rung.width, rung.height, *cancel);
    if (!made) return std::nullopt;
    cache.emplace(key, std::move(*made));
  }
  const auto found = cache.find(key);
  if (found == cache.end()) return std::unexpected(BenchFailure{"Benchmark frame workload missing."});
  const BenchWorkload& work = found->second;
  const auto settings = bench_encoder_settings(candidate, rung, bitrate_kbps);
  // Whole microseconds, rounded down: 33333 at 30 fps. Timestamps are the frame index times this
  // step.
  const std::int64_t step_us = 1'000'000 / rung.fps;

  // Throughput pass.
  auto sync = ziroraraz::open_benchmark_video_encoder(settings, candidate.ffmpeg_encoder, true, 1, cancel);
  if (!sync) return std::unexpected(failure(candidate, " failed to start: ", sync.error()));
  // At least five frames are left after warm-up. A plan of 12 frames with 2 of warm-up stays at 12
  // and keeps 10 times.
  const std::uint32_t n = std::max(plan.frames, plan.warmup + 5);
  std::vector<double> kept;
  kept.reserve(n);
  Clock::time_point kept_from = Clock::now();
  for (std::uint32_t j = 0; j < n; ++j) {
    if (cancel->load()) return std::nullopt;
    // The wall clock restarts at the first kept frame, so start-up cost stays out of the average.
    if (j == plan.warmup) kept_from = Clock::now();
    const auto t0 = Clock::now();
    auto sent = ziroraraz::encode_output_frame(*sync, picture_of(workload_frame(work, j), rung.width),
                                               static_cast<std::int64_t>(j) * step_us);
    const auto t1 = Clock::now();
    if (!sent) {
      // A send can fail because the flag was set meanwhile; that counts as a stop, not as an
      // encoder error.
      if (cancel->load()) return std::nullopt;
      return std::unexpected(failure(candidate, " encode error: ", sent.error()));
    }
    if (j >= plan.warmup) kept.push_back(ms_between(t0, t1));
  }
  // The wall time also covers what passes between sends, which the single times in `kept` miss.
  const double wall_avg = std::max(ms_between(kept_from, Clock::now()) / (n > plan.warmup ? n - plan.warmup : 1),
                                   kMinWallAverageMs);
  (void)ziroraraz::finish_output_encoder(*sync);
  // The first encoder is let go before the second is opened, so the passes don't compete for the
  // hardware or the processor.
  sync->encoder.reset();

  // Real-time pass.
  auto live = ziroraraz::open_benchmark_video_encoder(settings, candidate.ffmpeg_encoder, false, 0, cancel);
  if (!live) return std::unexpected(failure(candidate, " failed to open realtime pass: ", live.error()));
  // One to three unpaced frames: a plan of 0 gives 1, 2 gives 2, and 8 gives 3.
  const std::uint32_t k = plan.warmup == 0 ? 1 : std::min(plan.warmup, kRealtimeWarmupCap);
  for (std::uint32_t i = 0; i < k; ++i) {
    if (cancel->load()) return std::nullopt;
    auto sent = ziroraraz::encode_output_frame(*live, picture_of(workload_frame(work, i), rung.width),
                                               static_cast<std::int64_t>(i) * step_us);
    if (!sent) return std::unexpected(failure(candidate, " realtime warmup error: ", sent.error()));
  }
  const double seconds = std::chrono::duration<double>(plan.duration).count();
  // 200 ms at 30 fps would be 6 frames and is raised to 10. A negative duration counts as zero.
  const auto m = std::max<std::uint32_t>(static_cast<std::uint32_t>(std::lround(std::max(seconds, 0.0) * rung.fps)),
                                         kMinRealtimeFrames);
  const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rung.fps));
  const auto cpu_before = load.cpu ? load.cpu() : std::nullopt;
  const auto rt_start = Clock::now();
  auto deadline = rt_start + interval;
  std::uint64_t lagged = 0;
  std::uint32_t done = 0;
  for (std::uint32_t l = 0; l < m; ++l) {
    if (cancel->load()) return std::nullopt;
    // Numbering goes on after the warm-up frames, so timestamps keep rising within this encoder.
    const std::uint64_t index = static_cast<std::uint64_t>(k) + l;
    const auto t0 = Clock::now();
    auto sent = ziroraraz::encode_output_frame(*live, picture_of(workload_frame(work, index), rung.width),
                                               static_cast<std::int64_t>(index) * step_us);
    if (!sent) return std::unexpected(failure(candidate, " realtime encode error: ", sent.error()));
    ++done;
    auto now = Clock::now();
    // One frame can add two to `lagged`: here when its encode outlasts an interval, and below when
    // it ends more than an interval past its deadline.
    if (now - t0 > interval) ++lagged;
    if (now < deadline) {
      while (now < deadline) {
        if (cancel->load()) return std::nullopt;
        std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, kSleepSlice));
        now = Clock::now();
      }
    } else {
      if (now - deadline > interval) ++lagged;
      // More than two intervals behind, the schedule restarts from now. At 30 fps a frame ending
      // 70 ms late does this, so one long stall isn't charged to the frames after it.
      if (now - deadline > 2 * interval) deadline = now;
    }
    deadline += interval;
  }
  const double rt_seconds = std::chrono::duration<double>(Clock::now() - rt_start).count();
  const auto cpu_after = load.cpu ? load.cpu() : std::nullopt;
  const auto gpu = load.gpu ? load.gpu() : std::nullopt;
  (void)ziroraraz::finish_output_encoder(*live);
  // Read after finishing, when the count is final, and before the reset takes the encoder away.
  const std::uint64_t skipped = live->encoder->skipped;
  live->encoder.reset();

  // Numbers.
  double mean = 0;
  for (double t : kept) mean += t;
  if (!kept.empty()) mean /= static_cast<double>(kept.size());
  // The larger of the two averages is used, and the steps below keep avg <= p95 <= max whatever
  // the samples are.
  const double avg = std::max(wall_avg, mean);
  double p95 = std::max(avg, 0.0);
  double max = p95;
  if (!kept.empty()) {
    std::sort(kept.begin(), kept.end());
    const std::size_t last = kept.size() - 1;
    // Nearest rank in the sorted times: with 10 samples 9 * 0.95 = 8.55 rounds to index 9, the
    // slowest; with 60 it is index 56.
    const auto at = std::min(last, static_cast<std::size_t>(std::lround(static_cast<double>(last) * 0.95)));
    p95 = std::max(avg, kept[at]);
    max = std::max(p95, kept.back());
  }
  // Pacing holds the first figure near the target rate, while the second limits it to what the
  // average encode time allows.
  const double achieved = std::min(done / std::max(rt_seconds, 0.001), 1000.0 / avg);
  std::optional<double> cpu;
  // Without any advance in the total there is nothing to divide by, so the load stays unknown.
  if (cpu_before && cpu_after && cpu_after->total > cpu_before->total) {
    cpu = 100.0 * static_cast<double>(cpu_after->busy - cpu_before->busy) /
          static_cast<double>(cpu_after->total - cpu_before->total);
  }
  const std::uint32_t frames = add_saturating(add_saturating(n, k), done);

  // Filled by position, so the order must follow the fields of CandidateMeasure.
  golive::CandidateMeasure measure{rung.fps, frames, skipped, lagged, avg, p95, max, achieved, cpu, gpu,
                                   is_hardware(candidate)};
  const auto v = golive::bench_candidate_verdict(measure);
  AutoConfigCandidate r;
  r.encoder_backend = candidate.encoder;
  r.studio_encoder_id = candidate.studio_encoder_id;
  r.label = candidate.label;
  r.family = candidate.family;
  r.hardware = v.hardware;
  r.preset = candidate.preset;
  r.width = rung.width;
  r.height = rung.height;
  r.fps = rung.fps;
  // The bitrate as requested; bench_encoder_settings limits just the one given to the encoder.
  r.bitrate_kbps = bitrate_kbps;
  r.frames_tested = frames;
  r.encode_ms_avg = v.average_ms;
  r.encode_ms_p95 = v.p95_ms;
  r.encode_ms_max = v.max_ms;
  r.budget_ms = v.budget_ms;
  r.fps_achieved = v.achieved_fps;
  r.headroom_pct = v.headroom_pct;
  r.skipped_frames = skipped;
  r.lagged_frames = lagged;
  r.cpu_pct = v.cpu_pct;
  r.gpu_pct = v.gpu_pct;
  r.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
  r.passed = v.pass;
  r.reason = v.text;
  return r;
}

}  // namespace corvalith::studio
