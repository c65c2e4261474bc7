/*
 * Holds the installed factories in one shared object and builds processors from them. Installing
 * stores a function under the lock and then updates an atomic flag. needs_processor reads just
 * those flags, the rate and the VST switch, so it takes no lock here, while build_effect_processor
 * copies the function under the lock and calls it afterwards. The light noise removal is the one
 * kind whose processor is defined here, around a NoiseSuppressor stage.
 */
#include "ziroraraz/audio/effects/processor_factories.hpp"

#include <atomic>
#include <mutex>

#include "vsthost/safe_mode.hpp"

namespace corvalith::ziroraraz {
namespace {

// Each hook is written once at start-up; the audio thread reads only the flags.
struct Hooks {
  // Guards the three functions; the flags are atomic so they can be read without it.
  std::mutex lock;
  StrongNoiseRemovalFactory strong;
  VstFactory vst;
  DenoiseModelFactory denoise;
  std::atomic<bool> strong_set{false};
  std::atomic<bool> vst_set{false};
  std::atomic<bool> denoise_set{false};
};

Hooks& hooks() {
  // Created on the first call, which the language makes safe even when several threads arrive
  // together.
  static Hooks h;
  return h;
}

// The light noise removal's denoiser: RNNoise in 480-sample frames, always answering.
class Rnnoise final : public EffectProcessor {
 public:
  Rnnoise(const DenoiseModelFactory& model, std::uint32_t amount) : stage_(model) {
    (void)stage_.set_parameter(NoiseSuppressor::kIntensityParameter, std::min<std::uint32_t>(amount, 100));
  }
  std::string debug_text() const override { return "Rnnoise"; }
  bool process(std::span<float> left, std::span<float> right) override {
    stage_.process(left, right);
    return true;
  }
  std::uint32_t latency() const override { return static_cast<std::uint32_t>(kDenoiseFrame); }
  // Changes the intensity in place, keeping the stage's buffered sound. False for any other kind
  // of settings, with the stage untouched.
  bool update_settings(const AudioEffect& settings) override {
    const auto* light = std::get_if<audio_effect::LightNoiseRemoval>(&settings);
    if (light == nullptr) return false;
    return stage_.set_parameter(NoiseSuppressor::kIntensityParameter, std::min<std::uint32_t>(light->amount, 100));
  }
  std::optional<BufferedSound> take_tail() override { return stage_.buffered_sound(); }
  std::optional<float> voice_activity() const override { return stage_.voice_probability(); }

 private:
  NoiseSuppressor stage_;
};

}  // namespace

void install_strong_noise_removal_factory(StrongNoiseRemovalFactory factory) {
  Hooks& h = hooks();
  std::lock_guard guard(h.lock);
  // The flag follows the stored function, so a reader that sees true finds a factory in place.
  // Installing an empty function sets it to false.
  h.strong = std::move(factory);
  h.strong_set = static_cast<bool>(h.strong);
}

void install_vst_factory(VstFactory factory) {
  Hooks& h = hooks();
  std::lock_guard guard(h.lock);
  h.vst = std::move(factory);
  h.vst_set = static_cast<bool>(h.vst);
}

void install_denoise_model(DenoiseModelFactory factory) {
  Hooks& h = hooks();
  std::lock_guard guard(h.lock);
  h.denoise = std::move(factory);
  h.denoise_set = static_cast<bool>(h.denoise);
}

bool strong_noise_removal_factory_installed() { return hooks().strong_set; }
bool vst_factory_installed() { return hooks().vst_set; }
bool denoise_model_installed() { return hooks().denoise_set; }

bool needs_processor(const AudioEffect& settings, std::uint32_t rate) {
  // The numbers are positions in the AudioEffect variant; reordering its alternatives without
  // changing them would pick the wrong rule.
  switch (settings.index()) {
    case 12:  // Vst
      return !vsthost::vsts_disabled() && vst_factory_installed();
    case 11:  // LightNoiseRemoval: without a denoising model the built-in reducer serves
      return rate == kNoiseModelRate && denoise_model_installed();
    case 10:  // StrongNoiseRemoval
      return rate == kNoiseModelRate && strong_noise_removal_factory_installed();
    default:
      return false;
  }
}

EffectProcessorPtr build_effect_processor(const AudioEffect& settings, std::uint32_t rate) {
  Hooks& h = hooks();
  // Handled ahead of the rate check, since a VST may run at any mix rate while the noise models
  // need kNoiseModelRate.
  if (const auto* vst = std::get_if<audio_effect::Vst>(&settings)) {
    if (vsthost::vsts_disabled()) return nullptr;
    VstFactory f;
    {
      std::lock_guard guard(h.lock);
      // Copied so that the possibly slow build runs without the lock, and a later install can't
      // replace the function during the call.
      f = h.vst;
    }
    return f ? f(vst->slot, rate) : nullptr;
  }
  if (rate != kNoiseModelRate) return nullptr;
  if (const auto* light = std::get_if<audio_effect::LightNoiseRemoval>(&settings)) {
    DenoiseModelFactory model;
    {
      std::lock_guard guard(h.lock);
      model = h.denoise;
    }
    // Null is an ordinary answer here: needs_processor may have been asked earlier, or not at all.
    if (!model) return nullptr;
    return std::make_unique<Rnnoise>(model, light->amount);
  }
  if (const auto* strong = std::get_if<audio_effect::StrongNoiseRemoval>(&settings)) {
    StrongNoiseRemovalFactory f;
    {
      std::lock_guard guard(h.lock);
      f = h.strong;
    }
    if (!f) return nullptr;
    // Keeps the factory's promised range: 0 becomes 1 and 250 becomes 100.
    const std::uint32_t s = strong->strength == 0 ? 1 : std::min<std::uint32_t>(strong->strength, 100);
    return f(s, rate);
  }
  return nullptr;
}

}  // namespace corvalith::ziroraraz
