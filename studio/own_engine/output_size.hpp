// An output of another size than the picture it shows: the engine draws that
// picture at its own size and stretches it with the settings' scale filter, so
// the output shows all of it rather than its top-left corner.
#pragma once

#include <cstdint>

#include "studio/services/encoder_settings.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

// A side of an asked output size as the encoder takes it: at least 2, and even.
[[nodiscard]] std::uint32_t rescale_side(std::uint32_t side);

// Sets `request`'s size from `encoder.output_size` (each side by rescale_side) (none: the picture's size,
// `base_width` by `base_height`) and the scaling it takes from that picture.
void apply_output_size(ziroraraz::OutputRequest& request, const EncoderSettings& encoder, std::uint32_t base_width,
                       std::uint32_t base_height);

}  // namespace corvalith::studio
