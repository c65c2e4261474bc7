// The mixer's clock and the placing of each source's sound on it: the wait behind
// the engine clock that follows late sound, far-too-late sources, gaps and overlaps,
// the drift follower, and the last stretch into the input queue (taps, resampling).
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "ziroraraz/audio/mixer/mixer.hpp"
#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::mix"};
constexpr std::uint64_t kWaitCheckNs = 20'000'000'000ULL;
constexpr std::uint64_t kClockJumpNs = 10'000'000'000ULL;
constexpr std::uint64_t kMostWaitNs = 1'000'000'000ULL;
constexpr std::uint64_t kLowLatencyBaseNs = 20'000'000ULL;
constexpr std::uint64_t kLowLatencyHeadroomNs = 60'000'000ULL;
// Half of kFarTooLateNs, so a source that was put on shifted time must become clearly punctual
// before it is taken back. With one shared limit, a source hovering around it would switch to and
// fro and lose its queue each time.
constexpr std::uint64_t kOnTimeAgainNs = 150'000'000ULL;
constexpr std::uint64_t kFarTooLateNs = 300'000'000ULL;
constexpr std::uint64_t kLateMarginNs = 20'000'000ULL;
constexpr std::uint64_t kWaitHeadroomNs = 40'000'000ULL;
constexpr std::uint64_t kLowerByAtLeastNs = 10'000'000ULL;
constexpr std::int64_t kContinuousNs = 70'000'000;
constexpr std::uint64_t kMostGapNs = 2'000'000'000ULL;
constexpr std::size_t kFadeFrames = 96;
constexpr std::size_t kMostDrainChunks = 16;
constexpr std::size_t kMostPooledResamplers = 8;
constexpr std::size_t kMostRequests = 8;
constexpr std::size_t kMostRetiredResamplers = 32;
constexpr double kMostSlope = 0.002;

// Unsigned times would wrap to a huge value if a later one were subtracted from an earlier one;
// here the result stops at 0.
std::uint64_t sub0(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }
// Multiplies before it divides, so only the last fraction of a nanosecond is lost: 1024 frames at
// 48000 Hz give 21,333,333 ns. The rate must not be 0.
std::uint64_t frames_ns(std::uint64_t frames, std::uint32_t rate) { return frames * kNanosPerSecond / rate; }

double clamp_ratio(double r) { return std::clamp(r, 1.0 - kMostSlope, 1.0 + kMostSlope); }

}  // namespace

// All sources share one wait, so the source with the longest effect chain decides how much of it
// is needed for latency.
std::uint64_t Mixer::chain_latency_ns() const {
  std::uint64_t most = 0;
  for (const MixerSourcePtr& s : sources_) most = std::max(most, source_latency_frames(*s));
  return frames_ns(most, rate_);
}

// In low latency mode the limit follows the chains: 10 ms of chain latency allow a wait of 70 ms.
// It stays within one second in either mode.
std::uint64_t Mixer::wait_cap_ns() const {
  if (!low_latency_) return kMostWaitNs;
  return std::min(chain_latency_ns() + kLowLatencyHeadroomNs, kMostWaitNs);
}

// A call that changes nothing returns early and so keeps a wait that late sound has raised. A real
// change sets the wait from the new base at once and restarts the twenty-second observation in
// render_until.
void Mixer::set_low_latency(bool on) {
  if (on == low_latency_) return;
  low_latency_ = on;
  base_wait_ns_ = on ? std::min(initial_wait_ns_, kLowLatencyBaseNs) : initial_wait_ns_;
  wait_ns_ = std::min(base_wait_ns_ + chain_latency_ns(), wait_cap_ns());
  last_wait_check_.reset();
}

void Mixer::set_loudness_target(bool enabled, double target_lufs) {
  if (!enabled) {
    loudness_.reset();
    return;
  }
  // Setting the same target again keeps the running state of the buses; only a different target
  // builds them anew.
  if (loudness_ && !loudness_->empty() && loudness_->front().target == target_lufs) return;
  std::vector<BusLoudness> buses;
  buses.reserve(kBusCount);
  for (std::size_t i = 0; i < kBusCount; ++i) buses.push_back(make_bus_loudness(target_lufs, rate_));
  loudness_ = std::move(buses);
}

// The mix runs wait_ns_ behind the engine clock, and a block is rendered once its whole length
// lies behind that mix time. With now at 1000 ms, a wait of 100 ms and blocks of 21 ms, the mix
// time is 900 ms and the block starting at 879 ms is just due.
bool Mixer::render_until(std::uint64_t now, std::vector<MixBlock>& out) {
  const std::uint64_t d = block_ns_;
  // 1. Twenty seconds on time lower the wait again.
  if (last_wait_check_) {
    if (sub0(now, *last_wait_check_) >= kWaitCheckNs) {
      const std::uint64_t cap = wait_cap_ns();
      const std::uint64_t floor = std::min(base_wait_ns_ + chain_latency_ns(), cap);
      // The worst lateness of the window plus one block and 40 ms of headroom, but not below the
      // base wait with chain latency, nor above the cap. A lateness of 30 ms and blocks of 21 ms
      // ask for 91 ms.
      const std::uint64_t target = std::min(std::max(window_lateness_ + d + kWaitHeadroomNs, floor), cap);
      if (wait_ns_ > target + kLowerByAtLeastNs) {
        base::log_info(kTarget, "sound has come on time: the mixer waits less from_ms={} to_ms={}",
                       wait_ns_ / kNanosPerMilli, target / kNanosPerMilli);
        // Lowering the wait moves the mix time forward, so the loop below catches up in this same
        // call: going from 200 to 91 ms makes about five more blocks of 21 ms due.
        wait_ns_ = target;
      }
      window_lateness_ = 0;
      last_wait_check_ = now;
    }
  } else {
    last_wait_check_ = now;
  }
  // 2, 3.
  const std::uint64_t mix_time = sub0(now, wait_ns_);
  // One block before the mix time, so that the first block is due in this very call.
  const std::uint64_t candidate = sub0(mix_time, d);
  if (!next_block_) next_block_ = candidate;
  // 4. A clock jump starts the mix again from now.
  const std::uint64_t gap = sub0(mix_time, *next_block_);
  // Without this, the loop below would render the whole gap in one call: ten seconds are about 470
  // blocks of 21 ms.
  if (gap > kClockJumpNs) {
    base::log_warn(kTarget, "the clock jumped: the mix starts again from now gap_ms={}", gap / kNanosPerMilli);
    for (MixerSourcePtr& s : sources_) {
      // The queued sound is timed by the clock before the jump. With queue_start empty, the next
      // sound of each source sets a new start.
      s->input.clear();
      s->queue_start.reset();
      reset_drift(*s, false);
    }
    next_block_ = candidate;
  }
  // 5.
  bool rendered = false;
  // Blocks follow each other without gaps. next_block_ moves on only after mix_audio has run, and
  // a late call makes up for each block it missed.
  while (mix_time >= *next_block_ + d) {
    out.push_back(mix_audio(*next_block_));
    *next_block_ += d;
    rendered = true;
  }
  // push_source_sound adds this value to next_block_ to judge lateness. The wait can be raised
  // between two renders while next_block_ stands still, so the published copy changes only along
  // with rendered blocks; otherwise a raise would itself make later sound look later.
  if (first_render_ || rendered) published_wait_ns_ = wait_ns_;
  first_render_ = false;
  return rendered;
}

// Forgets the measurements but not the slope. A source already being followed goes on at its
// learned ratio, without the offset correction, instead of falling back to 1.
void Mixer::reset_drift(MixerSource& s, bool empty_priming) {
  DriftFollower& f = s.drift;
  f.first_arrival.reset();
  f.offset_error = 0;
  f.sound_time = f.mean_x = f.mean_y = f.sxx = f.sxy = 0;
  if (f.following) f.ratio = clamp_ratio(1 + f.slope);
  if (empty_priming && !f.following) {
    s.priming[0].clear();
    s.priming[1].clear();
  }
}

void Mixer::reset_source_timing(SourceId key) {
  MixerSource* s = find(key);
  if (s == nullptr) return;
  // The queue must be empty before reset_resampler runs, since that would otherwise fill the
  // filter with the old sound. The empty queue_start makes the next block count as the source's
  // first.
  s->input.clear();
  s->queue_start.reset();
  s->late_offset_ns = 0;
  reset_drift(*s, false);
  s->priming[0].clear();
  s->priming[1].clear();
  if (s->resampler) reset_resampler(*s);
}

// Counts, in frames at the mixer's rate, the sound that has gone in but not yet reached the queue.
// With a ratio of 1.5, 100 pending and 20 held frames stand for 180 queue frames, less those that
// are to be discarded.
double Mixer::frames_in_resampler(const MixerSource& s) const {
  if (!s.resampler) return 0;
  const SincResampler& r = *s.resampler;
  const double ratio = r.base_ratio() * s.drift.ratio;
  const double held = r.primed ? r.held_input_frames() : 0.0;
  const double pending = static_cast<double>(r.pending_left.size());
  return std::max(0.0, ratio * (pending + held) - static_cast<double>(r.discard));
}

void Mixer::retire_resampler(ResamplerPtr r) {
  if (!r) return;
  // At most 32 wait for the worker; past that, the resampler is released when r goes out of scope
  // here.
  if (retired_resamplers.size() < kMostRetiredResamplers) retired_resamplers.push_back(std::move(r));
}

namespace {

// Runs the resampler over the newest 480 frames of a history so that its filter is
// full; the queue then loses the frames that the resampler will give again.
void prime_from(SincResampler& r, std::span<const float> left, std::span<const float> right, FloatRing& queue,
                std::vector<float>& scratch_l, std::vector<float>& scratch_r) {
  scratch_l.clear();
  scratch_r.clear();
  r.process_chunk(left, right, scratch_l, scratch_r);
  const std::size_t produced = scratch_l.size();
  // The part of the 480 frames still inside the filter. If 416 came out, 64 will come out later,
  // so the newest 64 are taken off the queue or they would be heard twice.
  const std::size_t shortfall = produced >= kPrimingFrames ? 0 : kPrimingFrames - produced;
  const std::size_t queued = queue.size() / 2;
  if (queued >= shortfall) {
    queue.drop_back(shortfall * 2);
  } else {
    queue.clear();
    // The queue was shorter than the shortfall, so the rest is dropped from the resampler's next
    // output. With 64 missing and 20 queued, the queue is emptied and 44 frames are discarded by
    // feed_queue.
    r.discard = shortfall - queued;
  }
}

}  // namespace

// Needs a resampler to be present. Only one whose input is at the mixer's rate can be refilled
// from the queue, because the queue holds sound at that rate; others, or a queue of under 480
// frames, start with an empty filter.
void Mixer::reset_resampler(MixerSource& s) {
  SincResampler& r = *s.resampler;
  r.reset();
  r.discard = 0;
  const std::size_t queued = s.input.size() / 2;
  if (r.input_rate() == rate_ && queued >= kPrimingFrames) {
    auto& hl = prime_scratch_[0];
    auto& hr = prime_scratch_[1];
    hl.resize(kPrimingFrames);
    hr.resize(kPrimingFrames);
    // The newest 480 frames are copied out first because prime_from then shortens the queue they
    // come from.
    for (std::size_t i = 0; i < kPrimingFrames; ++i) {
      hl[i] = s.input.at((queued - kPrimingFrames + i) * 2);
      hr[i] = s.input.at((queued - kPrimingFrames + i) * 2 + 1);
    }
    prime_from(r, hl, hr, s.input, resampled_left_, resampled_right_);
  }
}

void Mixer::accept_resampler(ResamplerPtr resampler) {
  if (!resampler) return;
  if (resampler_pool_.size() >= kMostPooledResamplers) {
    std::size_t evict = 0;
    const auto from_mixer_rate = [&](const ResamplerPtr& r) { return r->input_rate() == rate_; };
    const auto count_mixer_rate = std::count_if(resampler_pool_.begin(), resampler_pool_.end(), from_mixer_rate);
    // A full pool gives up its oldest resampler for the mixer's rate only if another of them
    // stays. Otherwise the oldest for some other rate goes, and the first entry if there is none.
    // Those for the mixer's rate are what feed_queue needs when a source starts to be followed.
    if (resampler->input_rate() == rate_ && count_mixer_rate > 1) {
      evict = static_cast<std::size_t>(std::find_if(resampler_pool_.begin(), resampler_pool_.end(), from_mixer_rate) -
                                       resampler_pool_.begin());
    } else {
      const auto other = std::find_if(resampler_pool_.begin(), resampler_pool_.end(),
                                      [&](const ResamplerPtr& r) { return r->input_rate() != rate_; });
      evict = other == resampler_pool_.end() ? 0 : static_cast<std::size_t>(other - resampler_pool_.begin());
    }
    retire_resampler(std::move(resampler_pool_[evict]));
    resampler_pool_.erase(resampler_pool_.begin() + static_cast<std::ptrdiff_t>(evict));
  }
  resampler_pool_.push_back(std::move(resampler));
}

void Mixer::reject_resampler_rate(std::uint32_t rate) {
  // feed_queue may have listed the mixer's rate twice; one call withdraws one request and so makes
  // room for asking again.
  const auto it = std::find(resampler_requests.begin(), resampler_requests.end(), rate);
  if (it != resampler_requests.end()) resampler_requests.erase(it);
}

void Mixer::queue_source_sound(SourceId key, std::span<const float> samples, std::size_t channels, std::uint32_t rate,
                               std::uint64_t capture_time) {
  // Both the channel count and the rate are divisors further on.
  if (samples.empty() || channels == 0 || rate == 0) return;
  MixerSource* s = find(key);
  if (s == nullptr) return;
  push_source_sound(*s, key, samples, channels, rate, capture_time);
}

// Fits a line through how far arrival runs ahead of the sound received, against the seconds of
// sound. Here e is when this block should start and x is where the queued sound ends. If 10 s of
// sound take 10.001 s to arrive, the slope nears 0.0001: the source is slow and must be stretched
// by that much.
void Mixer::drift_take(MixerSource& s, SourceId key, std::uint64_t e, std::uint64_t x, std::size_t frames,
                       std::uint32_t rate) {
  DriftFollower& f = s.drift;
  const double dt = static_cast<double>(frames) / static_cast<double>(rate);
  const double err = static_cast<double>(e) - static_cast<double>(x);
  // Smooths the offset over about two seconds of sound: a 10 ms block moves it by 0.5 percent of
  // the difference.
  f.offset_error += std::min(dt * 0.5, 1.0) * (err - f.offset_error);
  if (!f.first_arrival) f.first_arrival = e;
  const double px = f.sound_time;
  const double py = (static_cast<double>(e) - static_cast<double>(*f.first_arrival)) / 1e9 - f.sound_time;
  const double n2 = f.sound_time + dt;
  // For the first 20 seconds this weighs all blocks by their length, as a plain mean does; after
  // that, older ones fade out. On the first block k is 1, so the means start at its own values.
  const double k = std::min(dt / std::min(n2, 20.0), 1.0);
  const double dx = px - f.mean_x;
  const double dy = py - f.mean_y;
  f.mean_x += k * dx;
  f.mean_y += k * dy;
  // dx and dy were taken before the means moved; the factor (1 - k) makes up for that, so the
  // order of these steps matters.
  f.sxx = (1 - k) * (f.sxx + k * dx * dx);
  f.sxy = (1 - k) * (f.sxy + k * dx * dy);
  f.sound_time = n2;
  // Waits for enough sound and enough spread for a steady slope. Ten seconds of even sound have a
  // variance of about 8.3, well above 4.
  if (f.sound_time >= 10 && f.sxx >= 4) {
    f.slope = std::clamp(f.sxy / f.sxx, -kMostSlope, kMostSlope);
    // A source at the mixer's rate has been queued directly, so it needs 480 frames of history to
    // fill a resampler's filter without a seam. Other rates already go through one.
    const bool eligible = rate != rate_ || s.priming[0].size() >= kPrimingFrames;
    // Following takes a slope of at least 40 ppm and also a noticeable effect: over 4 ms of drift
    // in all, or over 5 ms of smoothed offset. At 100 ppm the first takes more than 40 seconds.
    if (std::fabs(f.slope) >= 0.00004 && !f.following && eligible &&
        (std::fabs(f.slope * f.sound_time) > 0.004 || std::fabs(f.offset_error) > 5'000'000.0)) {
      f.following = true;
      base::log_info(kTarget, "a source's clock drifts: the mixer follows it source={} drift_ppm={} off_ms={}", key,
                     -std::round(f.slope * 1e6), f.offset_error / 1e6);
    }
  }
  // The slope keeps pace with the source while a tenth of the offset per second brings it back
  // into place. A slope of 0.0001 and an offset of 5 ms give 1.0006; the result stays within 0.2
  // percent of 1.
  if (f.following) f.ratio = clamp_ratio(1 + f.slope + f.offset_error / 1e9 / 10);
}

void Mixer::trim_queue(MixerSource& s) {
  // The queue counts single samples, two to a frame, so this is five seconds of stereo.
  const std::size_t most = 10 * static_cast<std::size_t>(rate_);
  if (s.input.size() <= most) return;
  const std::size_t frames = (s.input.size() - most) / 2;
  s.input.drop_front(frames * 2);
  // The start moves on by the dropped frames, so that those left keep their place in time.
  if (s.queue_start) *s.queue_start += frames_ns(frames, rate_);
}

void Mixer::push_source_sound(MixerSource& s, SourceId key, std::span<const float> samples, std::size_t channels,
                              std::uint32_t rate, std::uint64_t capture_time) {
  std::size_t frames = samples.size() / channels;
  std::uint64_t t = capture_time;
  const auto sample_of = [&](std::size_t frame, std::size_t ch) {
    // Mono answers with its only channel for both sides; channels past the second are not read.
    return samples[frame * channels + std::min(ch, channels - 1)];
  };
  std::size_t first = 0;  // frames of this block already consumed by the bypass feed

  // The bypass feed covers the moment an effect's latency appears.
  if (s.skip_count + s.copy_count != 0) {
    // The bypass takes frames unchanged, which fits only sound that goes to the queue without
    // resampling. In any other case the crossfade feed is given up.
    if (rate != rate_ || s.resampler || s.drift.following) {
      s.bypass.clear();
      s.skip_count = s.copy_count = 0;
    } else {
      // Skipped frames go to the bypass alone; the copied ones after them go to the bypass and the
      // queue. With skip 300, copy 480 and a block of 480, 300 frames are only bypassed and 180 go
      // both ways, which leaves 300 to copy from the next block.
      const std::size_t skip_before = s.skip_count;
      const std::size_t a = std::min<std::size_t>(frames, s.skip_count);
      for (std::size_t i = 0; i < a; ++i) {
        const float fr[2] = {sample_of(i, 0), sample_of(i, 1)};
        s.bypass.push_back(fr);
      }
      s.skip_count -= a;
      if (s.skip_count == 0) {
        const std::size_t b = std::min<std::size_t>(frames - a, s.copy_count);
        for (std::size_t i = a; i < a + b; ++i) {
          const float fr[2] = {sample_of(i, 0), sample_of(i, 1)};
          s.bypass.push_back(fr);
        }
        s.copy_count -= b;
      }
      if (skip_before >= frames) return;
      first = a;
      // The remaining sound starts later by the frames taken off its front, so its time must move
      // too or it would look early.
      t += frames_ns(a, rate);
      frames -= a;
    }
  }

  // Timing.
  const std::uint64_t lat_ns = frames_ns(source_latency_frames(s), rate_);
  // The chain delays the sound, so it is queued earlier by that latency and comes out in time. A
  // capture at 1000 ms with a sync of 50 ms and a latency of 10 ms is placed at 1040 ms.
  const std::int64_t e_signed =
      static_cast<std::int64_t>(t) + s.settings.sync_ns - static_cast<std::int64_t>(lat_ns);
  std::uint64_t e = e_signed > 0 ? static_cast<std::uint64_t>(e_signed) : 0;
  const std::uint64_t cap = wait_cap_ns();
  if (next_block_) {
    // The engine time at which the mix reaches the next block.
    const std::uint64_t due = *next_block_ + published_wait_ns_;
    if (s.late_offset_ns != 0 && sub0(due, t) < kOnTimeAgainNs) {
      s.late_offset_ns = 0;
      s.input.clear();
      s.queue_start.reset();
      base::log_info(kTarget, "a source's sound comes on time again source={}", key);
    }
    // Judged by the capture time, not by e, so neither the user's sync setting nor the chain's
    // latency can make a source count as far too late.
    const std::uint64_t age = sub0(sub0(due, t), s.late_offset_ns);
    if (age > kFarTooLateNs) {
      // Sound captured 500 ms before due is shifted by 500 ms, and its age is then 0. That keeps
      // one hopelessly late source from making all the others wait for it.
      s.late_offset_ns += age;
      s.input.clear();
      s.queue_start.reset();
      base::log_warn(kTarget, "a source's sound came far too late: it's timed by when it comes now source={} late_ms={}",
                     key, age / kNanosPerMilli);
    }
    e += s.late_offset_ns;
    const std::uint64_t lateness = sub0(due, e);
    window_lateness_ = std::max(window_lateness_, lateness);
    const std::uint64_t candidate = std::min(lateness + kLateMarginNs, cap);
    // The wait grows only if the sound starts before the next block and the present wait is too
    // short. A lateness of 120 ms asks for 140 ms. Resetting the check then gives render_until a
    // fresh twenty seconds before it may lower the wait.
    if (e < *next_block_ && wait_ns_ < candidate) {
      base::log_info(kTarget, "sound came late: the mixer waits longer for it from_ms={} to_ms={}",
                     wait_ns_ / kNanosPerMilli, candidate / kNanosPerMilli);
      wait_ns_ = candidate;
      last_wait_check_.reset();
    }
  }
  // Small time differences pass for jitter further down, so a changed sync setting must be noticed
  // here or a shift of, say, 30 ms would have no effect.
  const bool sync_changed = s.last_sync && *s.last_sync != s.settings.sync_ns;
  s.last_sync = s.settings.sync_ns;

  std::size_t padding = 0;
  if (!s.queue_start) {
    s.input.clear();
    s.queue_start = e;
    s.priming[0].clear();
    s.priming[1].clear();
    if (s.resampler) reset_resampler(s);
    reset_drift(s, true);
  } else {
    const double b = frames_in_resampler(s);
    // Where the sound received so far ends, counting what is still inside the resampler; an
    // unbroken block starts here.
    const std::uint64_t x =
        *s.queue_start +
        static_cast<std::uint64_t>(std::llround((static_cast<double>(s.input.size() / 2) + b) * 1e9 / rate_));
    const std::int64_t diff = static_cast<std::int64_t>(e) - static_cast<std::int64_t>(x);
    if (next_block_ && x < *next_block_) {
      s.input.clear();
      // The queue ran out before the next block and starts again. What the resampler still holds
      // comes out first, so the start lies that much before e.
      s.queue_start = sub0(e, static_cast<std::uint64_t>(std::llround(b * 1e9 / rate_)));
      reset_drift(s, true);
    } else if (diff == 0 || (!sync_changed && std::llabs(diff) < kContinuousNs)) {
      drift_take(s, key, e, x, frames, rate);
    } else if (e > x && e - x <= kMostGapNs) {
      // Silence fills the gap, counted at the source's rate because it goes through the resampler
      // together with the sound: 100 ms at 44100 Hz are 4410 frames.
      padding = static_cast<std::size_t>(static_cast<unsigned __int128>(e - x) * rate / kNanosPerSecond);
      reset_drift(s, true);
    } else if (e < x && e >= *s.queue_start && x - e <= kMostGapNs) {
      // The new sound replaces the overlapped tail. With a queue from 1000 to 1200 ms and a block
      // at 1100 ms, 100 ms are kept. The tail must go before reset_resampler, which refills the
      // filter from what is left.
      const auto keep = static_cast<std::size_t>(static_cast<unsigned __int128>(e - *s.queue_start) * rate_ /
                                                 kNanosPerSecond);
      if (s.input.size() / 2 > keep) s.input.drop_back(s.input.size() - keep * 2);
      if (s.resampler) reset_resampler(s);
      reset_drift(s, true);
    } else {
      // Too far off to pad or cut, so the block simply joins the end and the drift measurement
      // starts over.
      reset_drift(s, true);
    }
  }

  // Split into left and right with the padding in front.
  auto& left = channel_buf_[0];
  auto& right = channel_buf_[1];
  left.clear();
  right.clear();
  left.resize(padding, 0.0F);
  right.resize(padding, 0.0F);
  for (std::size_t i = first; i < first + frames; ++i) {
    left.push_back(sample_of(i, 0));
    right.push_back(channels >= 2 ? sample_of(i, 1) : sample_of(i, 0));
  }
  feed_queue(s, key, left.size(), rate, padding);
  trim_queue(s);
}

void Mixer::feed_queue(MixerSource& s, SourceId key, std::size_t frames, std::uint32_t rate, std::size_t sound_from) {
  auto& left = channel_buf_[0];
  auto& right = channel_buf_[1];

  // Taps hear the block's own sound at the mixer's rate.
  if (!taps_.empty() && !s.settings.muted && !s.gated && rate == rate_) {
    bool dead = false;
    // Expired taps are only noted here and erased after the loop, as erasing during it would break
    // the iteration.
    for (auto& [weak, tap_key] : taps_) {
      if (weak.expired()) {
        dead = true;
        continue;
      }
      if (tap_key != key) continue;
      if (const auto tap = weak.lock(); tap && frames > sound_from) {
        const auto heard = frames - sound_from;
        tap->push_channels(std::span(left).subspan(sound_from, heard), std::span(right).subspan(sound_from, heard),
                           rate_);
      }
    }
    if (dead) std::erase_if(taps_, [](const auto& t) { return t.first.expired(); });
  }

  // A rate change drains the old resampler and fades across the seam.
  bool fade_in = false;
  if (s.resampler && rate != s.resampler->input_rate()) {
    ResamplerPtr old = std::move(s.resampler);
    const double ratio = old->base_ratio() * s.drift.ratio;
    const double held = old->primed ? old->held_input_frames() : 0.0;
    // The output the old resampler still owes, from its pending frames and its filter.
    const auto n = static_cast<std::size_t>(std::llround(ratio * (held + static_cast<double>(old->pending_left.size()))));
    const std::size_t chunk = old->chunk_frames();
    std::vector<float> in_l(chunk, 0.0F);
    std::vector<float> in_r(chunk, 0.0F);
    const std::size_t pend = std::min(old->pending_left.size(), chunk);
    std::copy_n(old->pending_left.begin(), pend, in_l.begin());
    std::copy_n(old->pending_right.begin(), pend, in_r.begin());
    resampled_left_.clear();
    resampled_right_.clear();
    // The first chunk carries the pending frames filled up with zeros; the following ones are
    // silence that pushes out the filter's tail. It ends once enough has come, counting the frames
    // to discard, when a later chunk yields nothing, or after 16 chunks.
    for (std::size_t c = 0; c < kMostDrainChunks; ++c) {
      const std::size_t before = resampled_left_.size();
      old->process_chunk(in_l, in_r, resampled_left_, resampled_right_);
      if (c == 0) {
        std::fill(in_l.begin(), in_l.end(), 0.0F);
        std::fill(in_r.begin(), in_r.end(), 0.0F);
      }
      if (resampled_left_.size() >= n + old->discard) break;
      if (c > 0 && resampled_left_.size() == before) break;
    }
    const std::size_t skip = std::min<std::size_t>(old->discard, resampled_left_.size());
    const std::size_t take = std::min(n, resampled_left_.size() - skip);
    for (std::size_t i = skip; i < skip + take; ++i) {
      const float fr[2] = {resampled_left_[i], resampled_right_[i]};
      s.input.push_back(fr);
    }
    retire_resampler(std::move(old));
    const std::size_t queued = s.input.size() / 2;
    const std::size_t m = std::min(queued, kFadeFrames);
    // Counts back from the newest frame, which gets gain 0, to 95/96 at the 96th. The new sound
    // below rises the same way from 0, after any padding, so the seam makes no click.
    for (std::size_t k = 0; k < m; ++k) {
      const float g = static_cast<float>(k) / static_cast<float>(m);
      s.input.at((queued - 1 - k) * 2) *= g;
      s.input.at((queued - 1 - k) * 2 + 1) *= g;
    }
    fade_in = true;
  }
  if (fade_in) {
    for (std::size_t k = 0; k < kFadeFrames && sound_from + k < frames; ++k) {
      const float g = static_cast<float>(k) / static_cast<float>(kFadeFrames);
      left[sound_from + k] *= g;
      right[sound_from + k] *= g;
    }
  }

  const bool need = rate != rate_ || s.drift.following;
  if (!need) {
    if (s.resampler) retire_resampler(std::move(s.resampler));
    if (!s.drift.following) {
      for (int c = 0; c < 2; ++c) {
        auto& h = s.priming[static_cast<std::size_t>(c)];
        const auto& src = c == 0 ? left : right;
        // Keeps the newest 480 frames of old and new together: a block of 200 is added whole
        // behind the last 280 already held.
        const std::size_t take = std::min(src.size(), kPrimingFrames);
        const std::size_t keep = std::min(h.size(), kPrimingFrames - take);
        h.erase(h.begin(), h.end() - static_cast<std::ptrdiff_t>(keep));
        h.insert(h.end(), src.end() - static_cast<std::ptrdiff_t>(take), src.end());
      }
    }
    interleave_buf_.clear();
    for (std::size_t i = 0; i < frames; ++i) {
      interleave_buf_.push_back(left[i]);
      interleave_buf_.push_back(right[i]);
    }
    s.input.push_back(interleave_buf_);
    return;
  }

  if (!s.resampler) {
    ResamplerPtr r;
    const auto pooled = std::find_if(resampler_pool_.begin(), resampler_pool_.end(),
                                     [&](const ResamplerPtr& p) { return p->input_rate() == rate; });
    if (pooled != resampler_pool_.end()) {
      r = std::move(*pooled);
      resampler_pool_.erase(pooled);
    }
    if (rate == rate_) {
      const auto in_pool = std::count_if(resampler_pool_.begin(), resampler_pool_.end(),
                                         [&](const ResamplerPtr& p) { return p->input_rate() == rate; });
      const auto asked = std::count(resampler_requests.begin(), resampler_requests.end(), rate);
      // Counted after one may have been taken from the pool, so that two for the mixer's rate are
      // ready or on order for the next sources that drift.
      if (in_pool + asked < 2 && resampler_requests.size() < kMostRequests) resampler_requests.push_back(rate);
    }
    if (!r) r = make_resampler(rate, rate_);
    if (!r) return;  // no resampler: the block is dropped
    // The history is the sound queued last, so the filter goes on from it and prime_from takes
    // back what would be heard twice. It must run before this block is added to the resampler.
    if (r->input_rate() == rate_ && s.priming[0].size() >= kPrimingFrames) {
      prime_from(*r, s.priming[0], s.priming[1], s.input, resampled_left_, resampled_right_);
      s.priming[0].clear();
      s.priming[1].clear();
    }
    s.resampler = std::move(r);
  }

  SincResampler& r = *s.resampler;
  r.pending_left.insert(r.pending_left.end(), left.begin(), left.begin() + static_cast<std::ptrdiff_t>(frames));
  r.pending_right.insert(r.pending_right.end(), right.begin(), right.begin() + static_cast<std::ptrdiff_t>(frames));
  const std::size_t chunk = r.chunk_frames();
  std::size_t used = 0;
  // Only whole chunks are processed; the rest stays pending for the next block. With chunks of 256
  // and 600 frames pending, two passes use 512 and 88 remain.
  while (r.pending_left.size() - used >= chunk) {
    // Set again for each chunk because drift_take may have changed the ratio since the last one.
    if (s.drift.following) (void)r.set_ratio(r.base_ratio() * s.drift.ratio);
    resampled_left_.clear();
    resampled_right_.clear();
    r.process_chunk(std::span<const float>(r.pending_left).subspan(used, chunk),
                    std::span<const float>(r.pending_right).subspan(used, chunk), resampled_left_, resampled_right_);
    used += chunk;
    const std::size_t skip = std::min<std::size_t>(r.discard, resampled_left_.size());
    // What is to be discarded may exceed one chunk's output, so the remainder carries over to the
    // next chunk or block.
    r.discard -= skip;
    for (std::size_t i = skip; i < resampled_left_.size(); ++i) {
      const float fr[2] = {resampled_left_[i], resampled_right_[i]};
      s.input.push_back(fr);
    }
  }
  r.pending_left.erase(r.pending_left.begin(), r.pending_left.begin() + static_cast<std::ptrdiff_t>(used));
  r.pending_right.erase(r.pending_right.begin(), r.pending_right.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace corvalith::ziroraraz
