// The deep-filtering runtime that the strong noise removal runs: it turns one hop
// of samples per channel into one cleaned hop. It is made once per worker thread
// with the parameters below; this build carries no neural network runtime, so
// making one fails with a plain error and the light noise removal takes over.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace corvalith::studio {

// The model's delay that the filter's timing is built on (40 ms at 48 kHz).
inline constexpr std::uint64_t kDenoiseExpectedLatency = 1'920;

struct DenoiseRuntimeParams {
  std::uint32_t channels = 2;
  bool post_filter = false;
  float post_filter_beta = 0.02F;
  float attenuation_limit_db = 0;
  float min_local_snr_db = -10;
  float max_erb_local_snr_db = 30;
  float max_df_local_snr_db = 20;
  bool mean_of_channel_masks = true;
};

class DenoiseRuntime {
 public:
  virtual ~DenoiseRuntime() = default;
  [[nodiscard]] virtual std::uint32_t hop() const = 0;
  [[nodiscard]] virtual std::uint32_t fft_size() const = 0;
  [[nodiscard]] virtual std::uint32_t look_ahead() const = 0;
  virtual void set_attenuation_limit(float db) = 0;
  // One frame: each channel's hop samples one after the other, in and out.
  [[nodiscard]] virtual std::expected<void, std::string> process(std::span<const float> input,
                                                                 std::span<float> output) = 0;
};

using DenoiseRuntimePtr = std::unique_ptr<DenoiseRuntime>;
using DenoiseRuntimeMaker = std::function<std::expected<DenoiseRuntimePtr, std::string>(const DenoiseRuntimeParams&)>;

// The limit a strength (0 counts as 1, above 100 as 100) asks for, in dB:
// 0.6 dB a point up to 50, then 0.1 dB a point, never above 35.
[[nodiscard]] float attenuation_limit_db(std::uint32_t strength);

// The runtime of this build: none, so it always answers its error text.
[[nodiscard]] std::expected<DenoiseRuntimePtr, std::string> make_builtin_denoise_runtime(const DenoiseRuntimeParams&);

}  // namespace corvalith::studio
