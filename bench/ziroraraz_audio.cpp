// The audio engine's costs: one mixed block (1024 frames) for 8 and 32 sources with
// effects, against the block's real time (21.33 ms at 48 kHz), median and 99th
// percentile; and the resampler's throughput.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ziroraraz/audio/mixer/mixer.hpp"
#include "ziroraraz/audio/mixer/sinc_resampler.hpp"

using namespace corvalith::ziroraraz;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kRate = 48'000;
// Multiplied out before dividing, so only the last fraction is lost: 21,333,333 ns, a third of a
// nanosecond short per block and under 200 ns over the 600 blocks.
constexpr std::uint64_t kBlockNs = 1'024'000'000'000ULL / kRate;
constexpr double kBlockMs = 1024.0 * 1000.0 / kRate;

void bench_mix(std::size_t sources) {
  Mixer m(kRate, 0);
  for (SourceId k = 1; k <= sources; ++k) {
    SourceAudio a;
    a.balance = 0.3F;
    a.mixers = 0b11;
    m.ensure_source(k, a);
    MixerSource& s = *m.find(k);
    s.chain.push_back(make_effect_unit(audio_effect::Gain{-3}, kRate, std::nullopt));
    s.chain.push_back(make_effect_unit(audio_effect::NoiseGate{}, kRate, std::nullopt));
    s.chain.push_back(make_effect_unit(audio_effect::Compressor{}, kRate, std::nullopt));
    s.chain.push_back(make_effect_unit(audio_effect::Equalizer{3, 0, -2}, kRate, std::nullopt));
    s.chain.push_back(make_effect_unit(audio_effect::StrongNoiseRemoval{50}, kRate, std::nullopt));
  }
  m.rebuild_processing_order();
  m.true_peak = true;
  m.set_loudness_target(true, -14);
  // 1024 frames of two interleaved channels.
  std::vector<float> block(2048);
  std::vector<double> ms;
  // The time stamps are made up and advance one block length a turn; the loop never waits for real
  // time.
  const std::uint64_t t0 = 10'000'000'000ULL;
  std::size_t n = 0;
  for (int b = 0; b < 600; ++b) {
    const std::uint64_t t = t0 + static_cast<std::uint64_t>(b) * kBlockNs;
    // Filled before the clock starts. n runs on across blocks so the sine continues from one to
    // the next, and its wrap at 100,000 keeps the float argument below 3000, where it is still
    // precise.
    for (std::size_t i = 0; i < 1024; ++i, ++n) block[2 * i] = block[2 * i + 1] = 0.3F * std::sin(0.03F * static_cast<float>(n % 100'000));
    const auto start = Clock::now();
    // The timed part is queueing the block for every source plus the one mix; handing the block
    // back comes after the end stamp.
    for (SourceId k = 1; k <= sources; ++k) m.queue_source_sound(k, block, 2, kRate, t);
    MixBlock out = m.mix_audio(t);
    const auto end = Clock::now();
    m.return_mix_block(std::move(out));
    // The first 100 blocks are warm-up. The 500 kept put the median at index 250 and p99 at 495,
    // the fifth slowest.
    if (b >= 100) ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const double p99 = ms[ms.size() * 99 / 100];
  std::printf("mix %2zu sources (gain, gate, compressor, equaliser, noise reducer; true peak, loudness): median %.3f ms, "
              "p99 %.3f ms per block = %.1f%% / %.1f%% of the block's %.2f ms\n",
              sources, median, p99, 100 * median / kBlockMs, 100 * p99 / kBlockMs, kBlockMs);
}

void bench_resampler(std::uint32_t in, std::uint32_t out) {
  ResamplerPtr r = make_resampler(in, out);
  std::vector<float> chunk(480, 0.25F);
  std::vector<float> ol;
  std::vector<float> orr;
  // 480 frames from 44.1 to 48 kHz come to about 522, so the reserved room suffices, and clear()
  // keeps it: the vectors needn't grow inside the timed loop.
  ol.reserve(1024);
  orr.reserve(1024);
  const int chunks = 4'000;
  const auto start = Clock::now();
  for (int c = 0; c < chunks; ++c) {
    ol.clear();
    orr.clear();
    r->process_chunk(chunk, chunk, ol, orr);
  }
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  // Input frames, 1,920,000 in all: 40 s of sound at 48 kHz, so a run of 0.1 s prints 19.2 M
  // frames/s and 400x.
  const double frames = 480.0 * chunks;
  std::printf("resampler %u -> %u Hz (stereo): %.2f M input frames/s = %.0fx real time\n", in, out, frames / s / 1e6,
              frames / s / in);
}

}  // namespace

int main() {
  bench_mix(8);
  bench_mix(32);
  bench_resampler(44'100, 48'000);
  // Equal rates, to show the cost when no rate change is asked for.
  bench_resampler(48'000, 48'000);
  bench_resampler(48'000, 44'100);
  return 0;
}
