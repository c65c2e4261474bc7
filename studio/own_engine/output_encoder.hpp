// An output's own encoder on the Studio's engine: the Studio's encoder settings for
// it (bitrate or quality, rate control, key frames, profile, x264's preset and tune, the
// sound bitrate) in the engine's terms, and the line that says what the engine encodes.
#pragma once

#include <cstdint>

#include "studio/kinds/encoder_settings.hpp"
#include "studio/services/encoder_settings.hpp"
#include "ziroraraz/engine_params.hpp"

namespace corvalith::studio {

// The settings in the shape the encoder rules read them.
[[nodiscard]] EncoderChoice encoder_choice_of(const EncoderSettings& encoder);

// The engine's encoder settings for an output: a fixed quality becomes x264's rate
// factor, or the constant quality of another encoder; an x264 choice asks for x264.
[[nodiscard]] ziroraraz::VideoEncoderSettings output_video_encoder(const EncoderSettings& encoder);

// The output's AAC bitrate: the settings' sound bitrate held to 64..320 kbit/s.
[[nodiscard]] std::uint32_t output_sound_kbps(const EncoderSettings& encoder);

// Logs "Corvalith's own engine draws" with the codec, the video bitrate and whether
// the output records a file.
void log_engine_draws(const EncoderSettings& encoder, bool recording);

}  // namespace corvalith::studio
