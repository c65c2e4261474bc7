// Which family the Studio's stream encoder belongs to, by its id: a software
// (processor) encoder, and an NVIDIA NVENC one, whose session rules differ.
#pragma once

#include <optional>
#include <string_view>

namespace corvalith::golive {

[[nodiscard]] bool encoder_class(std::string_view encoder_id);

// `backend`: the hardware backend the Studio recorded for its encoder ("nvenc",
// "qsv", "amf", "media_foundation", "x264"), when it did.
[[nodiscard]] bool is_nvenc_encoder(std::string_view encoder_id, std::optional<std::string_view> backend,
                                    bool nvidia_gpu);

}  // namespace corvalith::golive
