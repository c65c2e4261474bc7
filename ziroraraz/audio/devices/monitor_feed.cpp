/*
 * Carries the monitoring mix from the audio thread to the speakers' callback. make_monitor_feed
 * builds the shared state, feed_monitor resamples whole chunks into the ring, and speaker_callback
 * drains it without taking the state's lock. Playback starts once the ring reaches its start fill
 * and falls back to waiting when it runs dry. mark_monitor_idle announces the end of input, so the
 * ring can empty without counting an underrun, and has the next feed start with a cleared
 * resampler.
 */
#include "ziroraraz/audio/devices/monitor_feed.hpp"

#include <algorithm>
#include <cmath>

#include <xmmintrin.h>
#include <pmmintrin.h>

namespace corvalith::ziroraraz {
namespace {

constexpr double kFillTargetS = 0.04;
// Share of the gap between measured and remembered fill closed per call: from 0.040 s, a reading
// of 0.050 s moves it to 0.0405 s, so single jumps hardly touch the ratio.
constexpr double kFillFollow = 0.05;
// Largest change of the ratio, 0.2 %, reached when the fill is empty or at least twice the target.
constexpr double kMostNudge = 0.002;
constexpr double kMonitorRange = 1.05;

}  // namespace

// At least one channel, since both sides divide by the count. A capacity of 0 is allowed; both
// sides test for it before taking a position modulo the capacity.
SpeakerRing::SpeakerRing(std::size_t cap, std::uint32_t ch, std::size_t start, std::size_t most)
    : samples(cap, 0.0F), capacity(cap), channels(std::max<std::uint32_t>(ch, 1)), start_fill(start), max_fill(most) {}

std::optional<MonitorFeed> make_monitor_feed(std::uint32_t mix_rate, std::shared_ptr<SpeakerRing> ring,
                                             std::uint32_t speaker_rate) {
  ResamplerPtr r = make_monitor_resampler(mix_rate, speaker_rate);
  if (!r) return std::nullopt;
  auto shared = std::make_shared<MonitorShared>();
  MonitorState& st = shared->state;
  // Both sizes must be read before the resampler is moved into the state.
  const std::size_t chunk = r->chunk_frames();
  const std::size_t most_out = r->max_output_frames() + 10;
  st.resampler = std::move(r);
  // Input never grows past one chunk, so this reservation keeps feed_monitor's appends from
  // allocating on the audio thread.
  st.input_left.reserve(chunk);
  st.input_right.reserve(chunk);
  st.output_left.reserve(most_out);
  st.output_right.reserve(most_out);
  // Read before the ring is moved. A null ring still gives a feed, but feed_monitor then drops its
  // blocks.
  st.speaker_channels = ring ? ring->channels : 2;
  st.ring = std::move(ring);
  st.speaker_rate = std::max<std::uint32_t>(speaker_rate, 1);
  MonitorFeed feed;
  feed.stopped = std::make_shared<std::atomic<bool>>(false);
  feed.state = std::move(shared);
  feed.idle = std::make_shared<std::atomic<bool>>(false);
  feed.device = std::make_shared<MonitorDeviceRecord>();
  return feed;
}

void feed_monitor(const MonitorFeed& feed, std::span<const float> samples) {
  if (!feed.stopped || feed.stopped->load() || samples.size() < 2) return;
  feed.idle->store(false);
  std::lock_guard guard(feed.state->lock.mutex);
  MonitorState& st = feed.state->state;
  if (feed.state->lock.poisoned || !st.ring || st.ring->capacity == 0 || !st.resampler) return;
  SpeakerRing& ring = *st.ring;
  SincResampler& rs = *st.resampler;
  // Set by mark_monitor_idle. Leftovers from before the pause would otherwise be heard at the
  // start of the new sound, and the old fill would skew the first ratios.
  if (st.reset_request) {
    st.reset_request = false;
    rs.reset();
    st.input_left.clear();
    st.input_right.clear();
    st.fill_s = kFillTargetS;
  }
  // Sound is arriving again, so running dry counts as an underrun once more.
  ring.input_ended = false;

  const std::uint64_t w0 = ring.write.load();
  const std::uint64_t r0 = ring.read.load();
  const double buffered = w0 > r0 ? static_cast<double>(w0 - r0) : 0.0;
  // Positions count single samples, not frames, hence rate times channels: 3,840 waiting samples
  // at 48,000 Hz stereo are 0.04 s.
  const double per_second = static_cast<double>(std::max<std::uint64_t>(st.speaker_rate, 1)) *
                            static_cast<double>(std::max<std::uint32_t>(st.speaker_channels, 1));
  st.fill_s += kFillFollow * (buffered / per_second - st.fill_s);
  // Distance from the target as -1 to 1. A fill of 0.06 s gives 0.5, which divides the nominal
  // ratio by 1.001.
  const double x = std::clamp((st.fill_s - kFillTargetS) / kFillTargetS, -1.0, 1.0);
  const double nominal = rs.base_ratio();
  const double ratio = nominal / (1 + kMostNudge * x);
  if (ratio / nominal >= 1.0 / kMonitorRange && ratio / nominal <= kMonitorRange) (void)rs.set_target_ratio(ratio);

  const std::size_t chunk = rs.chunk_frames();
  const std::size_t frames = samples.size() / 2;
  const std::uint32_t ch = ring.channels;
  // A NaN or infinity would spread through the resampler's filter into neighbouring samples, so it
  // becomes silence.
  const auto clean = [](float v) { return std::isfinite(v) ? v : 0.0F; };
  for (std::size_t f = 0; f < frames;) {
    const std::size_t take = std::min(chunk - st.input_left.size(), frames - f);
    for (std::size_t i = 0; i < take; ++i) {
      st.input_left.push_back(clean(samples[2 * (f + i)]));
      st.input_right.push_back(clean(samples[2 * (f + i) + 1]));
    }
    f += take;
    // An incomplete chunk stays in the input buffers and is completed by the next call.
    if (st.input_left.size() < chunk) break;
    st.output_left.clear();
    st.output_right.clear();
    rs.process_chunk(st.input_left, st.input_right, st.output_left, st.output_right);
    st.input_left.clear();
    st.input_right.clear();
    const std::uint64_t w = ring.write.load(std::memory_order_relaxed);
    // Acquire pairs with the callback's release, so a slot is overwritten only after its sample
    // has been read.
    const std::uint64_t r = ring.read.load(std::memory_order_acquire);
    const std::uint64_t held = w > r ? w - r : 0;
    const std::uint64_t free = ring.capacity > held ? ring.capacity - held : 0;
    // With no room for a whole frame the chunk's output is dropped; waiting here would hold up the
    // audio thread.
    if (free < ch) continue;
    const std::size_t n = std::min<std::size_t>(free / ch, st.output_left.size());
    std::uint64_t pos = w;
    for (std::size_t k = 0; k < n; ++k) {
      const float l = st.output_left[k];
      const float rr = st.output_right[k];
      for (std::uint32_t c = 0; c < ch; ++c) {
        float v = 0;
        // Mono gets the average, so 0.2 and 0.6 give 0.4; channels after the second stay silent.
        if (ch == 1) v = (l + rr) * 0.5F;
        else if (c == 0) v = l;
        else if (c == 1) v = rr;
        ring.samples[pos % ring.capacity] = v;
        ++pos;
      }
    }
    // Published only after the samples are written, so the callback can't read slots that aren't
    // filled yet.
    ring.write.store(pos, std::memory_order_release);
  }
}

void mark_monitor_idle(const MonitorFeed& feed) {
  if (!feed.stopped || feed.stopped->load() || feed.idle->load()) return;
  std::lock_guard guard(feed.state->lock.mutex);
  MonitorState& st = feed.state->state;
  if (feed.state->lock.poisoned || !st.ring || st.ring->capacity == 0) return;
  // While sound is still waiting or playing, only the end is announced; a later pass finds the
  // ring drained and sets idle, after which calls return early.
  if (st.ring->playing.load() || st.ring->write.load() > st.ring->read.load()) {
    st.ring->input_ended = true;
  } else {
    feed.idle->store(true);
  }
  st.reset_request = true;
}

std::optional<std::string> monitor_device_name(const MonitorDeviceRecord& device) {
  // Locking changes the mutex, which a const record doesn't permit; the rest is only read.
  auto& rec = const_cast<MonitorDeviceRecord&>(device);
  std::lock_guard guard(rec.lock.mutex);
  if (rec.lock.poisoned) return std::nullopt;
  return rec.id;
}

void speaker_callback(SpeakerRing& ring, std::span<float> out) {
  // The denormal modes belong to each thread's control register, so they are set once per calling
  // thread.
  thread_local bool denormals_off = false;
  if (!denormals_off) {
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    denormals_off = true;
  }
  if (ring.capacity == 0) {
    std::fill(out.begin(), out.end(), 0.0F);
    return;
  }
  const std::uint64_t ch = ring.channels;
  std::uint64_t r = ring.read.load(std::memory_order_relaxed);
  const std::uint64_t w = ring.write.load(std::memory_order_acquire);
  // A max_fill of 0 turns skipping off. With 10,001 samples waiting, a start fill of 3,840 and two
  // channels, 6,160 are skipped and 3,841 remain; whole frames keep left and right in place.
  if (w - r > ring.max_fill && ring.max_fill > 0) {
    // Too much waiting: skip the oldest whole frames down to the start fill.
    const std::uint64_t skip = (w - r - ring.start_fill) / ch * ch;
    r += skip;
    ring.read.store(r, std::memory_order_release);
  }
  std::size_t copied = 0;
  const auto copy = [&] {
    const std::uint64_t have = w - r;
    copied = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), have));
    for (std::size_t i = 0; i < copied; ++i) out[i] = ring.samples[(r + i) % ring.capacity];
    ring.read.store(r + copied, std::memory_order_release);
    // Counts the whole request, including the part filled with zeros.
    ring.played.fetch_add(out.size());
    if (copied < out.size()) {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(copied), out.end(), 0.0F);
      // Having run dry, playback waits for the start fill again, so it doesn't stutter on single
      // small blocks.
      ring.playing = false;
      // The exchange uses up the announced end, so it excuses one run-out only.
      const bool ended = ring.input_ended.exchange(false);
      if (!ended) ring.underruns.fetch_add(1);
    }
  };
  if (ring.playing.load()) {
    copy();
    return;
  }
  if (ring.input_ended.load()) {
    // The input ended before playback began: the remainder is discarded, which lets
    // mark_monitor_idle find the ring empty.
    ring.read.store(w, std::memory_order_release);
    ring.input_ended = false;
    std::fill(out.begin(), out.end(), 0.0F);
    return;
  }
  if (w - r >= ring.start_fill) {
    ring.playing = true;
    copy();
    return;
  }
  std::fill(out.begin(), out.end(), 0.0F);
}

}  // namespace corvalith::ziroraraz
