// The outside processor that can take over an effect unit's work: the strong noise
// removal's model runner, the light one's denoiser and a hosted VST plug-in. Built
// off the audio thread, then called only from it, once per block.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "ziroraraz/graph/sound/audio_effect.hpp"
#include "ziroraraz/source/audio_filter.hpp"

namespace corvalith::ziroraraz {

class EffectProcessor {
 public:
  virtual ~EffectProcessor() = default;
  [[nodiscard]] virtual std::string debug_text() const = 0;
  // Whether it processed this block; on false the samples are left as they were.
  [[nodiscard]] virtual bool process(std::span<float> left, std::span<float> right) = 0;
  // Samples it holds back.
  [[nodiscard]] virtual std::uint32_t latency() const = 0;
  virtual void reset() {}
  // Whether it took the new settings in place.
  [[nodiscard]] virtual bool update_settings(const AudioEffect&) { return false; }
  // The samples it holds back, handed over when it is replaced or lost.
  [[nodiscard]] virtual std::optional<BufferedSound> take_tail() { return std::nullopt; }
  // The probability that the last block held voice.
  [[nodiscard]] virtual std::optional<float> voice_activity() const { return std::nullopt; }
};

using EffectProcessorPtr = std::unique_ptr<EffectProcessor>;

}  // namespace corvalith::ziroraraz
