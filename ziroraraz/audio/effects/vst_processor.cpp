/*
 * Adapts the bridge's VST effect to the engine's processor interface by forwarding each call to
 * the effect it owns. The two factories differ only in which bridge function builds the effect;
 * both pass the result through wrap.
 */
#include "ziroraraz/audio/effects/vst_processor.hpp"

#include "vsthost/vst_effect.hpp"

namespace corvalith::ziroraraz {
namespace {

class VstProcessor final : public EffectProcessor {
 public:
  explicit VstProcessor(std::unique_ptr<vsthost::VstEffect> e) : effect_(std::move(e)) {}
  std::string debug_text() const override { return effect_->debug_text(); }
  bool process(std::span<float> left, std::span<float> right) override { return effect_->process(left, right); }
  std::uint32_t latency() const override { return effect_->latency(); }

 private:
  std::unique_ptr<vsthost::VstEffect> effect_;
};

EffectProcessorPtr wrap(std::unique_ptr<vsthost::VstEffect> e) {
  // An absent effect stays a null processor; wrapped, it would be dereferenced by the first
  // forwarded call.
  if (!e) return nullptr;
  return std::make_unique<VstProcessor>(std::move(e));
}

}  // namespace

VstFactory vst_effect_factory() {
  return [](std::uint32_t slot, std::uint32_t rate) { return wrap(vsthost::make_vst_effect(slot, rate)); };
}

VstFactory hosted_vst_effect_factory() {
  return [](std::uint32_t slot, std::uint32_t rate) { return wrap(vsthost::make_hosted_vst_effect(slot, rate)); };
}

}  // namespace corvalith::ziroraraz
