// Sound filters of the scene document: which ids are sound filters, and one filter
// read into one AudioEffect of the engine's chain.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "ziroraraz/graph/sound/audio_effect.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] bool is_audio_filter_id(std::string_view id);
// Nothing for an id this reader does not read, and for a noise filter the settings
// switch off.
[[nodiscard]] std::optional<AudioEffect> read_audio_filter(std::string_view id, const json::Value& settings);
// The trimmed "sidechain_source", or nothing when absent, empty or "none".
[[nodiscard]] std::optional<std::string> sidechain_source_of(const json::Value& settings);
// The noise kinds whose "nothing" means switched off rather than unknown.
[[nodiscard]] bool is_noise_filter_id(std::string_view id);

}  // namespace corvalith::ziroraraz
