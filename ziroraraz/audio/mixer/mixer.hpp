// The mixer: turns every source's sound into blocks of 1024 frames: six track mixes,
// the vertical canvas's mix and the monitoring mix. It lives on the audio thread and
// takes no locks; what it must build or free goes through the background worker.
//
// Sources are known by their key, kept in ascending order in parallel lists. Per
// block (`mix_audio`) each source is taken from its input queue, gated and panned,
// ducked, run through its effect chain in sidechain order, declicked, given its
// volume with a ramp, metered and summed into the buses its mixer bits name.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ziroraraz/audio/effects/effect_unit.hpp"
#include "ziroraraz/audio/mixer/meters.hpp"
#include "ziroraraz/audio/mixer/sinc_resampler.hpp"
#include "ziroraraz/audio/mixer/source_tap.hpp"
#include "ziroraraz/audio/thread/float_ring.hpp"
#include "ziroraraz/graph/sound/audio_effect.hpp"
#include "ziroraraz/graph/sound/source_order.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::size_t kBlockFrames = 1024;
inline constexpr std::size_t kBlockSamples = 2 * kBlockFrames;
inline constexpr std::size_t kBusCount = 7;  // tracks 1 to 6, then the vertical canvas
inline constexpr std::size_t kVerticalBus = 6;
inline constexpr std::size_t kPrimingFrames = 480;

struct MixBlock {
  std::vector<std::vector<float>> buses;  // kBusCount x kBlockSamples, interleaved stereo
  std::vector<float> monitoring;
  std::uint64_t start_ns = 0;
};
[[nodiscard]] MixBlock new_mix_block();

// Immutable sorted source keys, shared between the audio thread and its senders.
using KeySet = std::shared_ptr<const std::vector<SourceId>>;
[[nodiscard]] bool key_set_has(const KeySet& set, SourceId key);

struct DuckingConfig {
  std::vector<SourceId> voices;  // whose loud sound ducks
  std::vector<SourceId> music;   // who is ducked
  float depth_db = -12;
  float threshold_db = -40;
};

struct SidechainBinding {
  enum class Kind : std::uint8_t { None, Slot, Silence };
  Kind kind = Kind::None;
  std::size_t slot = 0;
};

struct DriftFollower {
  std::optional<std::uint64_t> first_arrival;
  double sound_time = 0;  // seconds of sound since the first arrival
  double mean_x = 0;
  double mean_y = 0;
  double sxx = 0;
  double sxy = 0;
  double slope = 0;
  double offset_error = 0;  // ns
  double ratio = 1;
  bool following = false;
};

struct MixerSource {
  SourceAudio settings;
  bool audible = true;
  FloatRing input;
  std::optional<std::uint64_t> queue_start;
  FloatRing bypass;
  std::uint64_t transition = 0;     // P
  std::uint64_t crossfade_done = 0;  // D
  std::uint64_t skip_count = 0;
  std::uint64_t copy_count = 0;
  std::uint64_t late_offset_ns = 0;
  std::optional<std::int64_t> last_sync;
  DriftFollower drift;
  std::array<std::vector<float>, 2> priming;  // the newest 480 frames taken in
  ResamplerPtr resampler;
  std::vector<EffectUnit> chain;
  std::vector<SidechainBinding> bindings;
  std::optional<std::size_t> key_slot;
  bool push_to_talk_held = false;
  bool push_to_mute_held = false;
  std::uint32_t push_to_talk_countdown = 0;
  std::uint32_t push_to_mute_countdown = 0;
  bool gated = false;
  std::optional<std::pair<std::string, bool>> loopback;  // (device id, exclusion flag)
  bool declick = false;
  std::array<float, 2> last_frame{};
  std::optional<float> track_gain;
  std::optional<float> vertical_gain;
  MeterHistory main_history;
  MeterHistory vertical_history;
  LevelReadout main_level;
  LevelReadout vertical_level;
  std::array<PeakHistory, 2> main_peaks;
  std::array<PeakHistory, 2> vertical_peaks;
  std::uint32_t speaking_hold = 0;
  std::uint8_t speaking_counter = 0;
  float noise_floor_db = -90;
};
using MixerSourcePtr = std::unique_ptr<MixerSource>;

// A source state with its queues' room made for `rate`.
[[nodiscard]] MixerSourcePtr new_mixer_source(std::uint32_t rate);

// A processor the background worker built for one unit.
struct BuiltProcessor {
  std::uint64_t instance = 0;
  AudioEffect settings;
  EffectProcessorPtr processor;
};

struct EffectUpdateResult {
  std::vector<BuiltProcessor> unapplied;
  std::vector<std::pair<std::uint64_t, AudioEffect>> rebuild;
};

class Mixer {
 public:
  Mixer(std::uint32_t rate, std::uint64_t initial_wait_ns);

  [[nodiscard]] std::uint32_t rate() const { return rate_; }

  // Renders every due block; true when at least one was.
  bool render_until(std::uint64_t now, std::vector<MixBlock>& out);
  [[nodiscard]] MixBlock mix_audio(std::uint64_t block_start);

  void ensure_source(SourceId key, const SourceAudio& settings);
  // The removed source's effect chain, to be released away from the audio thread.
  [[nodiscard]] std::optional<std::vector<EffectUnit>> remove_source(SourceId key);
  void reset_source_timing(SourceId key);
  void queue_source_sound(SourceId key, std::span<const float> samples, std::size_t channels, std::uint32_t rate,
                          std::uint64_t capture_time);

  void set_ducking(std::optional<DuckingConfig> config);
  void set_loudness_target(bool enabled, double target_lufs);
  [[nodiscard]] bool loudness_enabled() const { return loudness_.has_value(); }
  void add_source_tap(SourceTapRef tap, SourceId key);
  [[nodiscard]] bool monitoring_needed() const;
  void return_mix_block(MixBlock block);
  void accept_spare_source(MixerSourcePtr state);
  [[nodiscard]] LevelReadout level_readout(const MixerSource& source, bool vertical, std::size_t window,
                                           const LevelReadout& fallback, bool muted, float volume) const;

  // Resamplers built by the worker, and rates it could not build.
  void accept_resampler(ResamplerPtr resampler);
  void reject_resampler_rate(std::uint32_t rate);
  void request_resampler(std::uint32_t) {}

  // Sidechains and effect latency.
  void rebuild_processing_order();
  void apply_filter_latency(std::uint64_t before, std::uint64_t after);
  void reserve_bypass_queue(SourceId key);
  void start_latency_crossfade(SourceId key, std::uint64_t latency);
  [[nodiscard]] EffectUpdateResult apply_effect_updates(SourceId key, std::vector<BuiltProcessor> built);
  [[nodiscard]] std::uint64_t chain_latency_ns() const;
  [[nodiscard]] std::uint64_t wait_cap_ns() const;

  void set_low_latency(bool on);
  [[nodiscard]] bool low_latency() const { return low_latency_; }
  bool true_peak = false;

  // Lookups.
  [[nodiscard]] MixerSource* find(SourceId key);
  [[nodiscard]] const MixerSource* find(SourceId key) const;
  [[nodiscard]] const std::vector<SourceId>& source_keys() const { return keys_; }
  [[nodiscard]] const std::vector<SourceId>& processing_order() const { return order_; }
  [[nodiscard]] const std::vector<SidechainLink>& broken_links() const { return broken_; }

  // The clock.
  [[nodiscard]] std::uint64_t wait_ns() const { return wait_ns_; }
  [[nodiscard]] std::uint64_t base_wait_ns() const { return base_wait_ns_; }
  [[nodiscard]] std::uint64_t published_wait_ns() const { return published_wait_ns_; }
  [[nodiscard]] std::optional<std::uint64_t> next_block_start() const { return next_block_; }
  [[nodiscard]] std::uint64_t block_ns() const { return block_ns_; }

  // What the audio thread sets by command.
  std::optional<std::string> monitoring_device;
  KeySet vertical_mix_set;
  KeySet vertical_meter_set;

  // What waits for the background worker.
  std::vector<MixerSourcePtr> retired_sources;        // at most 64
  std::vector<ResamplerPtr> retired_resamplers;       // at most 32
  std::vector<std::uint32_t> resampler_requests;      // at most 8
  std::uint64_t spares_wanted = 0;
  std::uint64_t spares_on_their_way = 0;
  [[nodiscard]] std::size_t spares_available() const { return spares_.size(); }
  [[nodiscard]] std::size_t resampler_pool_size() const { return resampler_pool_.size(); }
  [[nodiscard]] std::uint64_t blocks_made() const { return blocks_made_; }
  [[nodiscard]] const std::optional<DuckingConfig>& ducking() const { return ducking_; }
  [[nodiscard]] float duck_gain() const { return duck_gain_; }
  [[nodiscard]] const std::optional<std::vector<BusLoudness>>& loudness() const { return loudness_; }
  [[nodiscard]] std::size_t key_buffer_count() const { return key_buffers_.size(); }
  [[nodiscard]] std::size_t block_pool_size() const { return block_pool_.size(); }

  // The scratch lists the audio thread borrows while it replaces a chain.
  std::vector<EffectUnit> chain_scratch_old;
  std::vector<EffectUnit> chain_scratch_new;

 private:
  void push_source_sound(MixerSource& s, SourceId key, std::span<const float> samples, std::size_t channels,
                         std::uint32_t rate, std::uint64_t capture_time);
  void feed_queue(MixerSource& s, SourceId key, std::size_t frames, std::uint32_t rate, std::size_t sound_from);
  void retire_resampler(ResamplerPtr r);
  void reset_resampler(MixerSource& s);
  void reset_drift(MixerSource& s, bool empty_priming);
  void drift_take(MixerSource& s, SourceId key, std::uint64_t e, std::uint64_t x, std::size_t frames,
                  std::uint32_t rate);
  void trim_queue(MixerSource& s);
  void retire_source(MixerSourcePtr s);
  [[nodiscard]] std::uint64_t source_latency_frames(const MixerSource& s) const;
  [[nodiscard]] double frames_in_resampler(const MixerSource& s) const;
  bool measure_main(MixerSource& s, const float* buf, float effective_volume, float in_peak_l, float in_peak_r);

  std::uint32_t rate_;
  std::vector<SourceId> keys_;
  std::vector<MixerSourcePtr> sources_;

  std::uint64_t block_ns_;
  std::uint64_t initial_wait_ns_;
  std::uint64_t wait_ns_;
  std::uint64_t base_wait_ns_;
  std::uint64_t published_wait_ns_;
  std::uint64_t window_lateness_ = 0;
  std::optional<std::uint64_t> last_wait_check_;
  std::optional<std::uint64_t> next_block_;
  bool first_render_ = true;
  bool low_latency_ = false;

  std::vector<SourceId> order_;
  std::vector<SidechainLink> broken_;
  std::vector<std::vector<float>> key_buffers_;

  std::optional<DuckingConfig> ducking_;
  float duck_gain_ = 1;
  float since_voice_s_ = 0.5F;
  std::optional<std::vector<BusLoudness>> loudness_;

  std::vector<MixBlock> block_pool_;
  std::vector<MixerSourcePtr> spares_;
  std::vector<ResamplerPtr> resampler_pool_;
  std::vector<std::pair<SourceTapRef, SourceId>> taps_;
  std::uint64_t blocks_made_ = 0;

  // Scratch lent out, so nothing is allocated per block.
  std::vector<float> source_buf_;
  std::vector<float> bypass_buf_;
  std::vector<float> vertical_buf_;
  std::vector<float> chain_left_;
  std::vector<float> chain_right_;
  std::array<std::vector<float>, 2> channel_buf_;
  std::vector<float> resampled_left_;
  std::vector<float> resampled_right_;
  std::vector<float> interleave_buf_;
  std::vector<SidechainLink> link_scratch_;
  std::array<std::vector<float>, 2> prime_scratch_;
};

}  // namespace corvalith::ziroraraz
