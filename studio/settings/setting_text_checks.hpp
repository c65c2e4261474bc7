// Character checks of two Studio settings texts: an encoder id, and a
// recording file-name pattern.
#pragma once

#include <string_view>

namespace corvalith::studio {

// True when the text holds anything but ASCII letters, digits, ".", "_" or "-".
[[nodiscard]] bool has_non_id_char(std::string_view text) noexcept;

// True when the text holds a control character (C0, DEL or C1), "/", "\" or
// ":"; every other character, non-ASCII ones included, may stand in a name.
[[nodiscard]] bool has_forbidden_name_char(std::string_view text) noexcept;

}  // namespace corvalith::studio
