/*
 * Builds the strong noise removal as a plug-in plus a detached worker thread, and wraps the pair
 * as a processor for the media engine. The worker and the plug-in meet only in the shared state,
 * which each keeps alive through its own shared pointer.
 */
#include "studio/services/denoiser_factory.hpp"

#include <mutex>
#include <system_error>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "studio/services/denoiser_thread.hpp"
#include "ziroraraz/audio/effects/processor_factories.hpp"

namespace corvalith::studio {
namespace {

constexpr base::LogTarget kTarget{"corvalith::denoise"};

class DenoiseProcessor final : public ziroraraz::EffectProcessor {
 public:
  explicit DenoiseProcessor(Plugin plugin) : plugin_(std::move(plugin)) {}
  // Nobody joins the worker, so this release is what lets it go; copying is deleted because two
  // owners would release the same plug-in twice.
  ~DenoiseProcessor() override { release_plugin(plugin_); }
  DenoiseProcessor(const DenoiseProcessor&) = delete;
  DenoiseProcessor& operator=(const DenoiseProcessor&) = delete;

  std::string debug_text() const override { return plugin_debug_form(plugin_); }
  bool process(std::span<float> left, std::span<float> right) override {
    return process_plugin_block(plugin_, left, right, DenoiseClock::now());
  }
  std::uint32_t latency() const override { return static_cast<std::uint32_t>(plugin_latency(plugin_)); }
  bool update_settings(const ziroraraz::AudioEffect& settings) override {
    // Settings of another effect give a null pointer and return false, leaving the plug-in
    // untouched.
    const auto* strong = std::get_if<ziroraraz::audio_effect::StrongNoiseRemoval>(&settings);
    return strong != nullptr && set_plugin_strength(plugin_, strong->strength);
  }
  std::optional<ziroraraz::BufferedSound> take_tail() override { return take_plugin_remainder(plugin_); }

 private:
  Plugin plugin_;
};

}  // namespace

std::optional<Plugin> make_denoise_plugin(std::uint32_t strength, DenoiseRuntimeMaker make_runtime) {
  std::shared_ptr<DenoiseShared> shared = make_denoise_shared();
  // The lambda copies the shared pointer, so the state outlives a plug-in dropped while the worker
  // is busy. A thread that can't start throws here, before any plug-in exists.
  try {
    // Never joined: the worker ends on its own once the plug-in lets go.
    async::start_thread(kDenoiseThreadName, [shared, strength, make = std::move(make_runtime)]() mutable {
      run_denoiser_thread(std::move(shared), strength, make);
    }).detach();
  } catch (const std::system_error& e) {
    base::log_warn(kTarget, "the strong noise removal couldn't start error={}", e.what());
    return std::nullopt;
  }
  // The worker may still be making its runtime, so a plug-in returned here can yet fail; that
  // shows up later as the shared failed flag.
  return make_plugin(std::move(shared), strength, DenoiseClock::now());
}

ziroraraz::EffectProcessorPtr create_denoiser(std::uint32_t strength, DenoiseRuntimeMaker make_runtime) {
  std::optional<Plugin> plugin = make_denoise_plugin(strength, std::move(make_runtime));
  if (!plugin) return nullptr;
  return std::make_unique<DenoiseProcessor>(std::move(*plugin));
}

ziroraraz::EffectProcessorPtr create_denoiser(std::uint32_t strength) {
  return create_denoiser(strength, make_builtin_denoise_runtime);
}

void install_denoiser_factory() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The engine's second argument is ignored, and each call starts a worker of its own.
    ziroraraz::install_strong_noise_removal_factory(
        [](std::uint32_t strength, std::uint32_t) { return create_denoiser(strength); });
  });
}

}  // namespace corvalith::studio
