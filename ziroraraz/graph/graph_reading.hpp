// What the scene-collection reader asks of the running engine and of the parts of
// the engine beside it. Every hook may be left empty: it then knows nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/json/value.hpp"
#include "ziroraraz/graph/filters/effect_settings.hpp"
#include "ziroraraz/graph/filters/shader_effect_settings.hpp"
#include "ziroraraz/graph/sound/audio_effect.hpp"
#include "ziroraraz/graph/source_spec.hpp"

namespace corvalith::ziroraraz {

struct GraphReadServices {
  // The spec the running engine has for a source of this name, if any.
  std::function<std::optional<SourceSpec>(std::string_view name)> existing_source_content;
  // The handle of the first open window with exactly this title.
  std::function<std::optional<std::uint32_t>(std::string_view title)> find_window_by_title;
  LutLoader load_lut;
  ShaderEffectServices shader;
  // The hosted plug-in a VST filter picks, or nothing when none is picked.
  std::function<std::optional<AudioEffect>(std::string_view source, std::string_view filter,
                                           const json::Value& settings)>
      read_vst_effect;
  bool vsts_disabled = false;  // Safe Mode holds VST plug-ins off for this run
};

}  // namespace corvalith::ziroraraz
