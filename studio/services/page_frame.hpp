// A page's screencast frame or screenshot (base64 PNG text from the browser)
// turned into the tightly packed RGBA picture the engine's inputs take.
#pragma once

#include <optional>
#include <string_view>

#include "ziroraraz/gpu/source_picture.hpp"

namespace corvalith::studio {

// None for text that isn't canonical base64, a PNG that doesn't decode, or a grey picture.
[[nodiscard]] std::optional<ziroraraz::RgbaPicture> decode_page_frame(std::string_view base64_png);

}  // namespace corvalith::studio
