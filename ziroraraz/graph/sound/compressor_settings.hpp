// A compressor filter's five numbers, read the one way every caller reads them.
#pragma once

#include <cstdint>
#include <optional>

#include "base/json/value.hpp"
#include "ziroraraz/graph/sound/audio_effect.hpp"

namespace corvalith::ziroraraz {

// A Compressor without a key, or a KeyedCompressor carrying the given key.
[[nodiscard]] AudioEffect read_compressor_settings(const json::Value& settings, std::optional<SourceId> key);

}  // namespace corvalith::ziroraraz
