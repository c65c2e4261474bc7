/*
 * Mixes the queued sound of many sources into blocks of track buses plus a monitoring bus. For
 * each block mix_audio walks the sources in order_: sound leaves the queues by time, passes gate,
 * pan, ducking and effects, may become a key for other chains, is scaled by volume, metered and
 * added to the buses. Gains, histories and speaking state stay in each MixerSource, and ramps
 * start from what the last block left there, so blocks have to be mixed in time order. Spares,
 * pooled blocks and retired lists keep most allocation and freeing out of the mixing path.
 */
#include "ziroraraz/audio/mixer/mixer.hpp"

#include "ziroraraz/clock.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvalith::ziroraraz {
namespace {

constexpr std::size_t kPoolBlocks = 96;
constexpr std::size_t kPoolMostBlocks = 128;
constexpr std::size_t kSpareSources = 4;
constexpr std::size_t kMostRetiredSources = 64;
constexpr std::size_t kInitialRoom = 256;
constexpr std::size_t kInitialKeyBuffers = 4;
constexpr float kAudibleVolume = 0.0001F;
constexpr std::size_t kDeclickFrames = 192;
constexpr std::uint8_t kAllTracks = 0xFF;
constexpr float kDuckVoiceHoldS = 0.5F;
constexpr float kDuckTimerMostS = 1.5F;
constexpr float kDuckAttackS = 0.08F;
constexpr float kDuckReleaseS = 0.6F;

const std::array<float, kBlockFrames>& zeros_1024() {
  static const std::array<float, kBlockFrames> z{};
  return z;
}

// An overflowing product becomes a large finite value of the same sign, so opposite infinities
// can't meet on a bus and make NaN; the final clamp brings it to full scale.
float clean_product(float v) {
  if (std::isfinite(v)) return v;
  if (std::isnan(v)) return 0;
  return v > 0 ? 1'000'000.0F : -1'000'000.0F;
}

void replace_non_finite(std::span<float> s) {
  for (float& v : s) {
    if (!std::isfinite(v)) v = 0;
  }
}

// Gain of frame i on a ramp from `start` to `end` over `length` frames.
float ramp_gain(float start, float end, std::size_t length, std::size_t i) {
  // The last ramp frame and those after it get `end` exactly, without rounding error. From 0 to 1
  // over 4 frames the gains are 0.25, 0.5, 0.75 and 1. A length of 0 or 1 also lands here, before
  // the division.
  if (i + 1 >= length) return end;
  return start + static_cast<float>(i + 1) * ((end - start) / static_cast<float>(length));
}

// Differences up to 2^-23 count as steady, so rounding noise doesn't start a ramp.
bool ramps(float start, float end) { return std::fabs(end - start) > 1.0F / 8'388'608.0F; }

float larger_db(float left, float right) { return std::isnan(right) ? left : std::max(left, right); }

}  // namespace

MixBlock new_mix_block() {
  MixBlock b;
  b.buses.assign(kBusCount, std::vector<float>(kBlockSamples, 0.0F));
  b.monitoring.assign(kBlockSamples, 0.0F);
  return b;
}

// The set has to be sorted for the binary search; a null set holds nothing.
bool key_set_has(const KeySet& set, SourceId key) {
  return set && std::binary_search(set->begin(), set->end(), key);
}

MixerSourcePtr new_mixer_source(std::uint32_t rate) {
  auto s = std::make_unique<MixerSource>();
  // Room for one second of interleaved stereo, reserved here so that normal queueing needn't grow
  // the buffer later.
  s->input.reserve(2 * static_cast<std::size_t>(std::max<std::uint32_t>(rate, 1)));
  s->priming[0].reserve(kPrimingFrames);
  s->priming[1].reserve(kPrimingFrames);
  s->chain.reserve(16);
  s->bindings.reserve(16);
  return s;
}

Mixer::Mixer(std::uint32_t rate, std::uint64_t initial_wait_ns)
    : rate_(std::max<std::uint32_t>(rate, 1)),
      block_ns_(1'024'000'000'000ULL / std::max<std::uint32_t>(rate, 1)),
      initial_wait_ns_(initial_wait_ns),
      wait_ns_(initial_wait_ns),
      base_wait_ns_(initial_wait_ns),
      published_wait_ns_(initial_wait_ns) {
  // The reserves below are made up front so that adding sources and mixing rarely allocate. They
  // are not limits: past 256 sources, for example, the vectors simply grow.
  keys_.reserve(kInitialRoom);
  sources_.reserve(kInitialRoom);
  order_.reserve(kInitialRoom);
  link_scratch_.reserve(kInitialRoom);
  key_buffers_.reserve(kInitialRoom);
  for (std::size_t i = 0; i < kInitialKeyBuffers; ++i) key_buffers_.emplace_back(kBlockSamples, 0.0F);
  block_pool_.reserve(kPoolMostBlocks);
  for (std::size_t i = 0; i < kPoolBlocks; ++i) block_pool_.push_back(new_mix_block());
  spares_.reserve(kSpareSources);
  for (std::size_t i = 0; i < kSpareSources; ++i) spares_.push_back(new_mixer_source(rate_));
  resampler_pool_.reserve(8);
  for (int i = 0; i < 2; ++i) {
    if (ResamplerPtr r = make_resampler(rate_, rate_)) resampler_pool_.push_back(std::move(r));
  }
  retired_sources.reserve(kMostRetiredSources);
  retired_resamplers.reserve(32);
  resampler_requests.reserve(8);
  taps_.reserve(16);
  source_buf_.assign(kBlockSamples, 0.0F);
  bypass_buf_.assign(kBlockSamples, 0.0F);
  vertical_buf_.assign(kBlockSamples, 0.0F);
  chain_left_.assign(kBlockFrames, 0.0F);
  chain_right_.assign(kBlockFrames, 0.0F);
  for (auto& c : channel_buf_) c.reserve(rate_);
  resampled_left_.reserve(rate_);
  resampled_right_.reserve(rate_);
  interleave_buf_.reserve(2 * static_cast<std::size_t>(rate_));
  chain_scratch_old.reserve(16);
  chain_scratch_new.reserve(16);
}

MixerSource* Mixer::find(SourceId key) {
  // keys_ is sorted and sources_ runs parallel to it, so the position of a key is also the
  // position of its source. Any insertion or removal has to touch both at the same index.
  const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (it == keys_.end() || *it != key) return nullptr;
  return sources_[static_cast<std::size_t>(it - keys_.begin())].get();
}

const MixerSource* Mixer::find(SourceId key) const { return const_cast<Mixer*>(this)->find(key); }

void Mixer::ensure_source(SourceId key, const SourceAudio& settings) {
  // A known source takes the new settings but keeps its queues, gains and histories. The order is
  // rebuilt in both branches.
  if (MixerSource* s = find(key)) {
    s->settings = settings;
    rebuild_processing_order();
    return;
  }
  MixerSourcePtr state;
  if (!spares_.empty()) {
    state = std::move(spares_.back());
    spares_.pop_back();
  } else {
    state = new_mixer_source(rate_);
  }
  state->settings = settings;
  const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  // The index is taken before the insertion, which may invalidate the iterator.
  const auto at = it - keys_.begin();
  keys_.insert(it, key);
  sources_.insert(sources_.begin() + at, std::move(state));
  rebuild_processing_order();
  // Asks for a replacement unless spares in hand, wanted and on their way already make four.
  // Taking one of four leaves 3 + 0 + 0, so one is requested; taking another leaves 2 + 1 + 0, so
  // a second is.
  if (spares_wanted + spares_.size() + spares_on_their_way <= kSpareSources - 1) ++spares_wanted;
}

void Mixer::retire_source(MixerSourcePtr s) {
  // Keeps the removed state for release elsewhere. With 64 already held, it isn't stored and is
  // let go when this call ends.
  if (retired_sources.size() < kMostRetiredSources) retired_sources.push_back(std::move(s));
}

// Hands the effect chain back to the caller and retires the rest of the source. An unknown key
// gives nullopt, while a source without effects gives an empty chain.
std::optional<std::vector<EffectUnit>> Mixer::remove_source(SourceId key) {
  const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (it == keys_.end() || *it != key) return std::nullopt;
  std::erase_if(taps_, [&](const auto& t) { return t.second == key; });
  const auto at = it - keys_.begin();
  MixerSourcePtr state = std::move(sources_[static_cast<std::size_t>(at)]);
  keys_.erase(it);
  sources_.erase(sources_.begin() + at);
  // The chain is moved out before the state is retired, so the units don't go with it.
  std::vector<EffectUnit> chain = std::move(state->chain);
  retire_source(std::move(state));
  rebuild_processing_order();
  return chain;
}

void Mixer::accept_spare_source(MixerSourcePtr state) {
  // The guard keeps the unsigned count from wrapping when a spare arrives that wasn't counted.
  if (spares_on_their_way > 0) --spares_on_their_way;
  if (spares_.size() < kSpareSources) {
    spares_.push_back(std::move(state));
  } else if (retired_sources.size() < kMostRetiredSources) {
    retired_sources.push_back(std::move(state));
  }
}

void Mixer::return_mix_block(MixBlock block) {
  // mix_audio indexes pooled blocks up to kBlockSamples without checking, so a block of another
  // shape is dropped here. Old sound may remain in a returned block; it is zeroed when taken out.
  if (block.buses.size() != kBusCount || block.monitoring.size() != kBlockSamples) return;
  for (const auto& b : block.buses) {
    if (b.size() != kBlockSamples) return;
  }
  if (block_pool_.size() < kPoolMostBlocks) block_pool_.push_back(std::move(block));
}

void Mixer::set_ducking(std::optional<DuckingConfig> config) {
  if (!config) {
    ducking_.reset();
    return;
  }
  // Switching ducking on starts at full gain with the voice hold already run out, so nothing ducks
  // until a voice is heard. Replacing a running configuration keeps the current gain and timer,
  // which avoids a jump.
  if (!ducking_) {
    duck_gain_ = 1;
    since_voice_s_ = kDuckVoiceHoldS;
  }
  ducking_ = std::move(config);
}

void Mixer::add_source_tap(SourceTapRef tap, SourceId key) {
  // Taps whose owner is gone are cleared whenever a new one is added, so the list doesn't fill
  // with dead entries.
  std::erase_if(taps_, [](const auto& t) { return t.first.expired(); });
  taps_.emplace_back(std::move(tap), key);
}

namespace {

// Sums of squares and peaks of one block, with the true peak when a table is given.
struct BlockLevels {
  double sum_l = 0;
  double sum_r = 0;
  float peak_l = 0;
  float peak_r = 0;

  // Sums are kept in double because a block adds many small squares. With a table, the peak is the
  // larger of the sample itself and its interpolated neighbours; the peak histories carry over
  // from block to block, so a peak across a block edge is found too.
  void add(float l, float r, std::array<PeakHistory, 2>& peaks, const TruePeakTable* table) {
    sum_l += static_cast<double>(l) * l;
    sum_r += static_cast<double>(r) * r;
    peak_l = std::max(peak_l, std::fabs(l));
    peak_r = std::max(peak_r, std::fabs(r));
    if (table != nullptr) {
      peak_l = std::max(peak_l, peaks[0].push(l, *table));
      peak_r = std::max(peak_r, peaks[1].push(r, *table));
    }
  }
};

bool is_loopback_of(const MixerSource& s, const std::optional<std::string>& device) {
  return s.loopback && !s.loopback->second && device && s.loopback->first == *device;
}

}  // namespace

bool Mixer::monitoring_needed() const {
  // Looks for one source that could be heard on monitoring. The gate state is the one the last
  // mix_audio left, as this method doesn't work it out anew.
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const MixerSource& s = *sources_[i];
    const bool wanted = s.audible || key_set_has(vertical_mix_set, keys_[i]) || key_set_has(vertical_meter_set, keys_[i]);
    if (wanted && s.settings.monitoring != Monitoring::Off && !s.settings.muted && !s.gated &&
        s.settings.volume > 0 && !is_loopback_of(s, monitoring_device)) {
      return true;
    }
  }
  return false;
}

std::uint64_t Mixer::source_latency_frames(const MixerSource& s) const {
  std::uint64_t sum = 0;
  // The units run one after another, so their delays add up.
  for (const EffectUnit& u : s.chain) sum += effect_unit_latency(u);
  return sum;
}

MixBlock Mixer::mix_audio(std::uint64_t block_start) {
  // 1. A block from the pool, zeroed.
  MixBlock block;
  if (!block_pool_.empty()) {
    // Blocks come back with their former sound and the mix adds into them, hence the zeroing.
    block = std::move(block_pool_.back());
    block_pool_.pop_back();
    for (auto& b : block.buses) std::fill(b.begin(), b.end(), 0.0F);
    std::fill(block.monitoring.begin(), block.monitoring.end(), 0.0F);
  } else {
    block = new_mix_block();
    ++blocks_made_;
  }
  const double rate = static_cast<double>(rate_);
  const std::size_t crossfade = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(rate * 0.0045)));
  // Volume ramps take 8 ms, 384 frames at 48 kHz, but never more than a block, so each ramp ends
  // in the block where it starts.
  const std::size_t ramp_len = std::max<std::size_t>(1, std::min<std::size_t>(kBlockFrames, static_cast<std::size_t>(rate * 0.008)));
  const float block_s = static_cast<float>(kBlockFrames) / static_cast<float>(rate_);

  // 2. The ducking gain, from the voices' levels of the last block.
  float duck_old = duck_gain_;
  float duck_new = duck_gain_;
  if (ducking_) {
    bool loud = false;
    // Uses the levels stored by the previous block, because a voice may come after the music in
    // order_. Ducking therefore reacts one block late.
    for (SourceId v : ducking_->voices) {
      if (const MixerSource* s = find(v)) {
        if (larger_db(s->main_level.peak_left_db, s->main_level.peak_right_db) > ducking_->threshold_db) loud = true;
      }
    }
    // The timer restarts at each loud block. At 48 kHz a block lasts about 21.3 ms, so ducking
    // holds for 23 quiet blocks and the release begins with the 24th.
    since_voice_s_ = loud ? 0.0F : std::min(since_voice_s_ + block_s, kDuckTimerMostS);
    const float level = std::pow(10.0F, std::min(ducking_->depth_db, 0.0F) / 20.0F);
    const bool attacking = since_voice_s_ < kDuckVoiceHoldS;
    // Steps are sized so that the full depth takes 80 ms down and 600 ms up. At -20 dB the level
    // is 0.1, so a 48 kHz block moves the gain by 0.24 down or 0.032 up. A positive depth counts
    // as 0 dB, so ducking can't boost.
    const float step = block_s * (1 - level) / (attacking ? kDuckAttackS : kDuckReleaseS);
    const float target = attacking ? level : 1.0F;
    duck_new = duck_old + std::clamp(target - duck_old, -step, step);
    duck_gain_ = duck_new;
  }

  // 3. Loopback masks: a monitored source stays out of tracks that carry a loopback
  // of the speakers it is heard on.
  const KeySet& vertical_set = (vertical_mix_set && !vertical_mix_set->empty()) ? vertical_mix_set : vertical_meter_set;
  const bool vertical_mixing = vertical_mix_set && !vertical_mix_set->empty();
  std::uint8_t program_mask = kAllTracks;
  std::uint8_t vertical_mask = kAllTracks;
  if (monitoring_device) {
    std::uint8_t program_or = 0;
    std::uint8_t vertical_or = 0;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      const MixerSource& s = *sources_[i];
      // The gate read here is still the last block's, since step 6 hasn't run for this one.
      if (!is_loopback_of(s, monitoring_device) || s.settings.monitoring == Monitoring::MonitorOnly || s.gated) continue;
      if (s.audible && !s.settings.muted && s.settings.volume > kAudibleVolume) program_or |= s.settings.mixers;
      if (key_set_has(vertical_set, keys_[i])) {
        const bool vmute = s.settings.vertical_muted.value_or(s.settings.muted);
        const float vgain = s.settings.vertical_volume.value_or(s.settings.volume);
        if (!vmute && vgain > kAudibleVolume) vertical_or |= s.settings.mixers;
      }
    }
    // The collected bits are the tracks that carry the loopback; inverted, they are the tracks a
    // monitored source may still reach. Loopback on 00000101 gives the mask 11111010, so a
    // monitored source set to 00000111 goes to 00000010 and isn't heard twice.
    program_mask = static_cast<std::uint8_t>(~program_or);
    vertical_mask = static_cast<std::uint8_t>(~vertical_or);
  }

  const TruePeakTable* peak_table = true_peak ? &build_true_peak_table() : nullptr;
  std::vector<float>& src = source_buf_;
  std::vector<float>& byp = bypass_buf_;

  // 4. Every source in processing order.
  for (SourceId key : order_) {
    MixerSource* sp = find(key);
    if (sp == nullptr) continue;
    MixerSource& s = *sp;
    const SourceAudio& set = s.settings;
    // A source without queued sound still goes through all steps with silence, so effect tails,
    // ramps, countdowns and meters keep running.
    std::fill(src.begin(), src.end(), 0.0F);

    // 5. This block's sound from the queues.
    std::size_t offset = 0;
    std::size_t bypass_copied = 0;
    if (s.queue_start) {
      std::uint64_t t0 = *s.queue_start;
      if (t0 < block_start) {
        // Sound older than the block is dropped: 10 ms late at 48 kHz loses 480 frames. The
        // product is taken in 128 bits because nanoseconds times the rate can exceed 64.
        const auto drop = static_cast<std::size_t>(static_cast<unsigned __int128>(block_start - t0) * rate_ / kNanosPerSecond);
        const std::size_t di = std::min(drop, s.input.size() / 2);
        const std::size_t db = std::min(drop, s.bypass.size() / 2);
        s.input.drop_front(di * 2);
        s.bypass.drop_front(db * 2);
        // Dropped dry frames count as played, which keeps the crossfade at the right place in the
        // sound.
        s.crossfade_done += db;
        t0 += static_cast<std::uint64_t>(std::max(di, db)) * kNanosPerSecond / rate_;
      } else if (t0 > block_start) {
        // Sound that starts inside the block is preceded by silence: 5 ms ahead at 48 kHz gives
        // 240 frames. An offset of a whole block leaves the queues untouched for a later one.
        offset = static_cast<std::size_t>(std::min<unsigned __int128>(
            static_cast<unsigned __int128>(t0 - block_start) * rate_ / kNanosPerSecond, kBlockFrames));
      }
      if (offset < kBlockFrames) {
        const std::size_t ci = std::min(s.input.size() / 2, kBlockFrames - offset);
        s.input.copy_out(0, std::span<float>(src).subspan(offset * 2, ci * 2));
        s.input.drop_front(ci * 2);
        if (!s.bypass.empty()) {
          std::fill(byp.begin(), byp.end(), 0.0F);
          bypass_copied = std::min(s.bypass.size() / 2, kBlockFrames - offset);
          s.bypass.copy_out(0, std::span<float>(byp).subspan(offset * 2, bypass_copied * 2));
          s.bypass.drop_front(bypass_copied * 2);
        }
        const std::size_t copied = std::max(ci, bypass_copied);
        // The next start is measured from block_start rather than added to t0, so an offset of
        // less than a frame isn't carried along. With nothing copied the start stays at t0.
        if (copied > 0) s.queue_start = block_start + static_cast<std::uint64_t>(offset + copied) * kNanosPerSecond / rate_;
        else s.queue_start = t0;
      } else {
        s.queue_start = t0;
      }
    }
    const bool with_bypass = bypass_copied > 0;

    // 6. Gating and pan.
    float in_peak_l = 0;
    float in_peak_r = 0;
    // Input peaks are taken before pan, ducking and effects, so they show the sound as it arrived.
    for (std::size_t i = 0; i < kBlockFrames; ++i) {
      in_peak_l = std::max(in_peak_l, std::fabs(src[2 * i]));
      in_peak_r = std::max(in_peak_r, std::fabs(src[2 * i + 1]));
    }
    bool gated = false;
    // Push-to-talk is judged first; push-to-mute matters only when it hasn't closed the gate. A
    // countdown keeps its key's effect after release and is tested before it is lowered: with
    // 2,000 frames left, this block and the next (976 left) still count as held.
    if (set.push_to_talk && !s.push_to_talk_held && s.push_to_talk_countdown == 0) {
      gated = true;
    } else {
      gated = set.push_to_mute && (s.push_to_mute_held || s.push_to_mute_countdown != 0);
    }
    // Taking the smaller value off stops the unsigned countdown at 0 instead of wrapping.
    if (!s.push_to_talk_held) s.push_to_talk_countdown -= std::min<std::uint32_t>(s.push_to_talk_countdown, kBlockFrames);
    if (!s.push_to_mute_held) s.push_to_mute_countdown -= std::min<std::uint32_t>(s.push_to_mute_countdown, kBlockFrames);
    s.gated = gated;
    float pan_l = 1;
    float pan_r = 1;
    // Near the centre both sides keep full gain. Beyond that a sine law applies: balance 0.75
    // gives about 0.38 left and 0.92 right, and balance 0 silences the right.
    if (std::fabs(set.balance - 0.5F) > 0.01F) {
      const float b = std::clamp(set.balance, 0.0F, 1.0F);
      pan_l = std::sin((1 - b) * std::numbers::pi_v<float> / 2);
      pan_r = std::sin(b * std::numbers::pi_v<float> / 2);
    }
    const auto pan = [&](std::vector<float>& buf) {
      for (std::size_t i = 0; i < kBlockFrames; ++i) {
        float l = buf[2 * i];
        float r = buf[2 * i + 1];
        if (set.mono) l = r = (l + r) * 0.5F;
        buf[2 * i] = l * pan_l;
        buf[2 * i + 1] = r * pan_r;
      }
    };
    pan(src);
    // The dry sound gets the same pan and ducking as the effect's input, so the crossfade in step
    // 10 doesn't change level or position on their account.
    if (with_bypass) pan(byp);
    const float effective = (!set.muted && !gated && set.volume > 0) ? set.volume : 0.0F;

    // 7. Ducking ramp for the ducked sources.
    if (ducking_ && std::find(ducking_->music.begin(), ducking_->music.end(), key) != ducking_->music.end() &&
        std::max(std::fabs(duck_new - 1), std::fabs(duck_old - 1)) > 0.0001F) {
      const auto duck = [&](std::vector<float>& buf) {
        for (std::size_t m = 0; m < kBlockFrames; ++m) {
          // The last frame stops one step short of duck_new, and the next block begins exactly
          // there.
          const float g = duck_old + (duck_new - duck_old) * static_cast<float>(m) / static_cast<float>(kBlockFrames);
          buf[2 * m] *= g;
          buf[2 * m + 1] *= g;
        }
      };
      duck(src);
      if (with_bypass) duck(byp);
    }
    // 8.
    replace_non_finite(src);
    if (with_bypass) replace_non_finite(byp);

    // 9. The effect chain, planar.
    if (!s.chain.empty()) {
      for (std::size_t i = 0; i < kBlockFrames; ++i) {
        chain_left_[i] = src[2 * i];
        chain_right_[i] = src[2 * i + 1];
      }
      for (std::size_t u = 0; u < s.chain.size(); ++u) {
        std::optional<Sidechain> sc;
        // A unit without a binding runs with no sidechain, whereas a binding that can't be served
        // gets silence. The unit thus still sees a key, just a quiet one.
        const SidechainBinding b = u < s.bindings.size() ? s.bindings[u] : SidechainBinding{};
        if (b.kind == SidechainBinding::Kind::Slot && b.slot < key_buffers_.size()) {
          // A key buffer is planar, left half then right half. It holds this block's sound only if
          // the source that fills it came earlier in order_; otherwise the chain reads what was
          // written before.
          const std::vector<float>& kb = key_buffers_[b.slot];
          sc = Sidechain{std::span<const float>(kb).first(kBlockFrames), std::span<const float>(kb).subspan(kBlockFrames)};
        } else if (b.kind != SidechainBinding::Kind::None) {
          sc = Sidechain{zeros_1024(), zeros_1024()};
        }
        run_effect_unit(s.chain[u], chain_left_, chain_right_, sc);
        // Cleaned after each unit, so that a bad value from one doesn't reach the next.
        replace_non_finite(chain_left_);
        replace_non_finite(chain_right_);
      }
      for (std::size_t i = 0; i < kBlockFrames; ++i) {
        src[2 * i] = chain_left_[i];
        src[2 * i + 1] = chain_right_[i];
      }
      replace_non_finite(src);
    }

    // 10. Dry sound until the effect's output arrives, then a raised-cosine crossfade.
    if (with_bypass) {
      // Positions count dry frames since the bypass began, across blocks. Up to frame p the weight
      // is 0 and only dry sound is heard; then the effect's weight rises along a half cosine,
      // passing 0.5 halfway, while the dry weight falls by the same amount.
      const double p = static_cast<double>(s.transition);
      const double d = static_cast<double>(s.crossfade_done);
      for (std::size_t i = 0; i < bypass_copied; ++i) {
        const double at = d + static_cast<double>(i);
        float c = 0;
        if (at >= p) {
          c = static_cast<float>(std::clamp((1 - std::cos((at - p + 0.5) * std::numbers::pi / static_cast<double>(crossfade))) / 2, 0.0, 1.0));
        }
        const std::size_t f = offset + i;
        src[2 * f] = src[2 * f] * c + byp[2 * f] * (1 - c);
        src[2 * f + 1] = src[2 * f + 1] * c + byp[2 * f + 1] * (1 - c);
      }
      s.crossfade_done += bypass_copied;
      // Once the dry queue is empty both counters restart, ready for the next transition.
      if (s.bypass.empty()) s.transition = s.crossfade_done = 0;
    }

    // 11. Declick a chain change against the last block's end.
    if (s.declick) {
      s.declick = false;
      // After silence there is no level to join, so the new sound starts as it is.
      if ((s.last_frame[0] != 0 || s.last_frame[1] != 0) && std::isfinite(src[0]) && std::isfinite(src[1])) {
        const float dl = s.last_frame[0] - src[0];
        const float dr = s.last_frame[1] - src[1];
        for (std::size_t i = 0; i < kDeclickFrames; ++i) {
          // The jump is added back in full on the first frame and fades to nothing over 192. If
          // the last block ended at 0.5 and this one starts at 0.1, frame 0 gets +0.4 and frame 96
          // +0.2, which joins the two without a step.
          const float w = (std::cos(static_cast<float>(i) * std::numbers::pi_v<float> / kDeclickFrames) + 1) / 2;
          src[2 * i] += dl * w;
          src[2 * i + 1] += dr * w;
        }
      }
    }
    // 12.
    s.last_frame[0] = std::isfinite(src[kBlockSamples - 2]) ? src[kBlockSamples - 2] : 0.0F;
    // Taken before volume, at the same point where the declick compares it, so a volume change
    // isn't mistaken for a jump.
    s.last_frame[1] = std::isfinite(src[kBlockSamples - 1]) ? src[kBlockSamples - 1] : 0.0F;

    // 13. The key, post-effect and pre-volume.
    if (s.key_slot && *s.key_slot < key_buffers_.size()) {
      std::vector<float>& kb = key_buffers_[*s.key_slot];
      // A muted or gated source writes silence instead of skipping the copy; otherwise listeners
      // would go on reading its last block.
      const bool silent = set.muted || gated;
      for (std::size_t i = 0; i < kBlockFrames; ++i) {
        kb[i] = silent ? 0.0F : src[2 * i];
        kb[kBlockFrames + i] = silent ? 0.0F : src[2 * i + 1];
      }
    }

    // 14. Routing.
    const bool loopback = is_loopback_of(s, monitoring_device);
    const bool monitored = set.monitoring != Monitoring::Off;
    const std::uint8_t track_mask = (loopback || !monitored) ? kAllTracks : program_mask;
    // The vertical mix follows the first track: a source needs bit 0 in its mixers, and a
    // monitored one also needs that bit left in the vertical mask.
    const bool in_vertical = vertical_set && !vertical_set->empty() && set.monitoring != Monitoring::MonitorOnly &&
                             (loopback || !monitored || (vertical_mask & 1) != 0) && (set.mixers & 1) != 0 &&
                             key_set_has(vertical_set, key);

    // 15. Vertical gain.
    float vg = set.vertical_volume.value_or(set.volume);
    const bool vmute = set.vertical_muted.value_or(set.muted);
    // The negated comparison also turns a NaN gain into 0.
    if (vmute || gated || !(vg > 0) || std::isinf(vg) || !in_vertical) vg = 0;
    const float v_end = vertical_mixing ? vg : 0.0F;
    // A source's first block starts at its target, without a ramp. Later ones start from the last
    // gain, so a source leaving the vertical mix still gets one block to fade out, which is why
    // to_vertical looks at both ends.
    const float v_start = s.vertical_gain.value_or(v_end);
    s.vertical_gain = v_end;
    const bool to_vertical = v_start != 0 || v_end != 0;
    // Copied now because step 16 scales src in place by the main volume, and the vertical mix has
    // its own.
    if (to_vertical) std::copy(src.begin(), src.end(), vertical_buf_.begin());

    // The vertical meter of a source that is only metered there reads the sound
    // before volume, scaled by its vertical gain.
    MeterRecord vrec;
    vrec.input_peak_left = in_peak_l;
    vrec.input_peak_right = in_peak_r;
    if (!to_vertical && !vertical_mixing && in_vertical && vg != 0) {
      BlockLevels m;
      for (std::size_t i = 0; i < kBlockFrames; ++i) m.add(src[2 * i], src[2 * i + 1], s.vertical_peaks, peak_table);
      vrec.peak_left = m.peak_l * vg;
      vrec.peak_right = m.peak_r * vg;
      // Squares scale with the gain squared: a gain of 0.5 halves the peaks and quarters the sums.
      vrec.sum_sq_left = static_cast<float>(m.sum_l * vg * vg);
      vrec.sum_sq_right = static_cast<float>(m.sum_r * vg * vg);
    }

    // 16. Volume with its ramp.
    float ev = effective;
    if (!std::isfinite(ev)) ev = 0;
    // The ramp starts from the gain the last block ended on, so mutes, gates and volume changes
    // are all smoothed here.
    const float t_start = s.track_gain.value_or(ev);
    s.track_gain = ev;
    const bool ramped = ramps(t_start, ev);
    for (std::size_t i = 0; i < kBlockFrames; ++i) {
      const float g = ramped ? ramp_gain(t_start, ev, ramp_len, i) : ev;
      src[2 * i] = clean_product(src[2 * i] * g);
      src[2 * i + 1] = clean_product(src[2 * i + 1] * g);
    }
    // 17. Main meters and the speaking detector.
    const bool speaking = measure_main(s, src.data(), effective, in_peak_l, in_peak_r);

    // 18. The vertical bus.
    if (to_vertical) {
      const bool vramp = ramps(v_start, v_end);
      BlockLevels m;
      std::vector<float>& vbus = block.buses[kVerticalBus];
      for (std::size_t i = 0; i < kBlockFrames; ++i) {
        const float g = vramp ? ramp_gain(v_start, v_end, ramp_len, i) : v_end;
        const float l = clean_product(vertical_buf_[2 * i] * g);
        const float r = clean_product(vertical_buf_[2 * i + 1] * g);
        vbus[2 * i] += l;
        vbus[2 * i + 1] += r;
        m.add(l, r, s.vertical_peaks, peak_table);
      }
      vrec.peak_left = m.peak_l;
      vrec.peak_right = m.peak_r;
      vrec.sum_sq_left = static_cast<float>(m.sum_l);
      vrec.sum_sq_right = static_cast<float>(m.sum_r);
    }
    vrec.speaking = (speaking && vg > kAudibleVolume) ? 1 : 0;
    s.vertical_level = LevelReadout{amplitude_db(vrec.peak_left),
                                    amplitude_db(vrec.peak_right),
                                    rms_db(vrec.sum_sq_left, kBlockFrames),
                                    rms_db(vrec.sum_sq_right, kBlockFrames),
                                    amplitude_db(vrec.input_peak_left),
                                    amplitude_db(vrec.input_peak_right),
                                    static_cast<std::uint8_t>(gated ? 1 : 0),
                                    vrec.speaking};
    s.vertical_history.add(vrec);

    // 19. Monitoring and the tracks.
    if (monitored && !loopback) {
      for (std::size_t i = 0; i < kBlockSamples; ++i) block.monitoring[i] += src[i];
    }
    if (s.audible && set.monitoring != Monitoring::MonitorOnly) {
      const std::uint8_t bits = set.mixers & track_mask;
      for (std::size_t k = 0; k < std::min<std::size_t>(6, block.buses.size()); ++k) {
        if (((bits >> k) & 1U) == 0) continue;
        std::vector<float>& bus = block.buses[k];
        for (std::size_t i = 0; i < kBlockSamples; ++i) bus[i] += src[i];
      }
    }
  }

  // 20. Loudness, then every bus made safe.
  if (loudness_) {
    for (std::size_t k = 0; k < block.buses.size() && k < loudness_->size(); ++k) {
      // Without a vertical mix its normaliser rests, so the silent bus doesn't push its past
      // loudness out of the window.
      if (k == kVerticalBus && !vertical_mixing) continue;
      normalise_bus((*loudness_)[k], block.buses[k]);
    }
  }
  const auto make_safe = [](std::vector<float>& b) {
    for (float& v : b) v = std::isnan(v) ? 0.0F : std::clamp(v, -1.0F, 1.0F);
  };
  for (auto& b : block.buses) make_safe(b);
  make_safe(block.monitoring);
  block.start_ns = block_start;
  return block;
}

// Measures a source after its volume, decides whether it is speaking and stores both for the
// readouts and the next block's ducking. The speaking result is returned even for an inaudible
// source, since the vertical record uses it.
bool Mixer::measure_main(MixerSource& s, const float* buf, float effective_volume, float in_peak_l, float in_peak_r) {
  const TruePeakTable* table = true_peak ? &build_true_peak_table() : nullptr;
  BlockLevels m;
  for (std::size_t i = 0; i < kBlockFrames; ++i) m.add(buf[2 * i], buf[2 * i + 1], s.main_peaks, table);
  const float peak_l_db = amplitude_db(m.peak_l);
  const float peak_r_db = amplitude_db(m.peak_r);
  const float rms_l_db = rms_db(m.sum_l, kBlockFrames);
  const float rms_r_db = rms_db(m.sum_r, kBlockFrames);

  // The speaking detector: a voice indicator's word when the chain has one, else the
  // level against the source's noise floor over three blocks.
  std::optional<float> voice;
  bool gate_closed = false;
  bool expander_closed = false;
  for (const EffectUnit& u : s.chain) {
    // With several voice indicators the strongest one counts.
    if (const auto v = voice_indicator(u)) voice = std::max(voice.value_or(0.0F), *v);
    if (const auto g = gate_gain(u); g && *g < 0.5F) gate_closed = true;
    if (const auto e = expander_gain_db(u); e && *e < -6.0F) expander_closed = true;
  }
  // An expander below -6 dB means silence only when no voice indicator is there to judge; a closed
  // gate counts either way.
  const bool closed = voice ? gate_closed : (gate_closed || expander_closed);
  bool speaking = false;
  if (s.settings.muted || s.gated || !(effective_volume > kAudibleVolume) || closed) {
    s.speaking_hold = 0;
    s.speaking_counter = 0;
  } else if (voice) {
    s.speaking_counter = 0;
    if (*voice >= 0.65F) {
      // Each voiced block sets the hold to 200 ms, 9,600 frames at 48 kHz. Quiet blocks take off
      // 1,024 each, so speaking lasts nine more blocks and ends with the tenth.
      s.speaking_hold = std::max<std::uint32_t>(static_cast<std::uint32_t>(std::lround(rate_ * 0.2)), 1);
      speaking = true;
    } else {
      s.speaking_hold -= std::min<std::uint32_t>(s.speaking_hold, kBlockFrames);
      speaking = s.speaking_hold > 0;
    }
  } else {
    s.speaking_hold = 0;
    const float peak = larger_db(peak_l_db, peak_r_db);
    const float rms = larger_db(rms_l_db, rms_r_db);
    const float level = (std::isfinite(rms) && rms > -90) ? rms : -90.0F;
    // The floor sinks faster than it rises, but only for levels under -58 dB, so short dips
    // between words don't drag it down quickly.
    const float follow = (level < s.noise_floor_db && level < -58) ? 0.2F : 0.08F;
    // Speech has to stand 5.5 dB above the floor and above -52 dB; a peak 22 dB or more over the
    // RMS is taken for a click.
    if (std::isfinite(peak) && std::isfinite(rms) && rms > -52 && rms > s.noise_floor_db + 5.5F && peak - rms < 22) {
      // Held at 255, since wrapping to 0 would end a long stretch of speech.
      s.speaking_counter = static_cast<std::uint8_t>(std::min(s.speaking_counter + 1, 255));
    } else {
      s.speaking_counter = 0;
    }
    // Moved after the test, so a block is judged against the floor before it. A steady sound 20 dB
    // above the floor closes 8 percent of the gap per block and stops counting after 16, so
    // constant noise doesn't pass for speech.
    s.noise_floor_db += follow * (level - s.noise_floor_db);
    speaking = s.speaking_counter >= 3;
  }

  const std::uint8_t gated = s.gated ? 1 : 0;
  if (s.audible) {
    s.main_level = LevelReadout{peak_l_db, peak_r_db, rms_l_db, rms_r_db, amplitude_db(in_peak_l),
                                amplitude_db(in_peak_r), gated, static_cast<std::uint8_t>(speaking ? 1 : 0)};
    s.main_history.add(MeterRecord{m.peak_l, m.peak_r, static_cast<float>(m.sum_l), static_cast<float>(m.sum_r), in_peak_l, in_peak_r,
                                   static_cast<std::uint8_t>(speaking ? 1 : 0)});
  } else {
    s.main_level = LevelReadout{};
    s.main_level.gated = gated;
    // An empty record keeps the history moving, so old levels run out while the source is
    // inaudible. Its main_level is minus infinity, so as a voice it doesn't trigger ducking.
    s.main_history.add(MeterRecord{});
  }
  return speaking;
}

LevelReadout Mixer::level_readout(const MixerSource& s, bool vertical, std::size_t window, const LevelReadout& fallback,
                                  bool muted, float volume) const {
  const MeterHistory& h = vertical ? s.vertical_history : s.main_history;
  if (h.size() == 0) return fallback;
  // At most the 14 kept records are used, however long the window.
  const std::size_t n = std::min(window, h.size());
  MeterRecord top;
  double sl = 0;
  double sr = 0;
  bool spoke = false;
  for (std::size_t i = 0; i < n; ++i) {
    const MeterRecord& r = h.newest(i);
    top.peak_left = std::max(top.peak_left, r.peak_left);
    top.peak_right = std::max(top.peak_right, r.peak_right);
    top.input_peak_left = std::max(top.input_peak_left, r.input_peak_left);
    top.input_peak_right = std::max(top.input_peak_right, r.input_peak_right);
    // Peaks take the maximum, but the squares are summed and divided by all frames once, which
    // gives a true RMS; averaging decibels would not. A window of 0 leaves minus infinity.
    sl += r.sum_sq_left;
    sr += r.sum_sq_right;
    spoke = spoke || r.speaking != 0;
  }
  const double frames = static_cast<double>(n * kBlockFrames);
  LevelReadout out{amplitude_db(top.peak_left),       amplitude_db(top.peak_right),       rms_db(sl, frames),
                   rms_db(sr, frames),                amplitude_db(top.input_peak_left), amplitude_db(top.input_peak_right),
                   static_cast<std::uint8_t>(s.gated ? 1 : 0), 0};
  bool voice_unit = false;
  bool gate_closed = false;
  bool expander_closed = false;
  for (const EffectUnit& u : s.chain) {
    if (voice_indicator(u)) voice_unit = true;
    if (const auto g = gate_gain(u); g && *g < 0.5F) gate_closed = true;
    if (const auto e = expander_gain_db(u); e && *e < -6.0F) expander_closed = true;
  }
  const bool closed = voice_unit ? gate_closed : (gate_closed || expander_closed);
  // Speech comes from the whole window, while gate, mute and volume are the present ones, so
  // closing a gate ends the activity at once even if older blocks held speech.
  if (!closed && !muted && !s.gated && volume > kAudibleVolume && spoke) out.activity = 1;
  return out;
}

}  // namespace corvalith::ziroraraz
