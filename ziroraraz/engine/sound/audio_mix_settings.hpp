// The mix's own settings from the program's section of the scene document
// ("corvalith" / "audio"): automatic ducking of music under voices, named by source,
// and the loudness target of the mix. Sent to the audio engine after every apply.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "ziroraraz/audio/mixer/mixer.hpp"

namespace corvalith::ziroraraz {

struct EngineShared;

inline constexpr float kDefaultDuckingDepthDb = -12;
inline constexpr float kDuckingThresholdDb = -40;

// The ids of the opened sources that the ducking object's member names, in order.
[[nodiscard]] std::vector<SourceId> resolve_ducking_names(EngineShared& shared, const json::Value& audio,
                                                          std::string_view member);

// Sends the ducking (the document's, with the graph's ids added) and the loudness target.
void apply_audio_mix_settings(EngineShared& shared, const json::Value& document,
                              const std::optional<DuckingConfig>& graph_ducking);

}  // namespace corvalith::ziroraraz
