// The audio visualizer: another source's latest sound as a row of bars, one level a
// bar from a Goertzel filter at a log-spaced band centre, drawn as a picture.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/picture/picture_file.hpp"

namespace corvalith::ziroraraz {

// Levels 0..1 for -60..0 dB of a full-scale sine; mono samples, oldest first.
[[nodiscard]] std::vector<float> measure_bands(std::span<const float> samples, std::uint32_t sample_rate,
                                               std::uint32_t bars);

// Straight alpha, transparent between bars; a silent bar still shows 2 pixels.
[[nodiscard]] Picture draw_bars(std::span<const float> levels, const spec::Visualizer& settings);

}  // namespace corvalith::ziroraraz
