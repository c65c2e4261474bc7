// The VST effect as an effect unit's outside processor: the bridge's VstEffect with
// the processor's remaining operations (settings always refused, no tail, no voice).
#pragma once

#include "ziroraraz/audio/effects/processor_factories.hpp"

namespace corvalith::ziroraraz {

// What the engine installs as the VST factory: the bridge's, which gives nothing
// while hosting is switched off.
[[nodiscard]] VstFactory vst_effect_factory();
// The switched-on branch: every build starts a helper for its slot.
[[nodiscard]] VstFactory hosted_vst_effect_factory();

}  // namespace corvalith::ziroraraz
