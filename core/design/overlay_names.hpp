// The names overlays get: at most 60 characters, trimmed, and one that no
// other overlay has, letter case aside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/overlay.hpp"

namespace corvalith::core {

// Trimmed, the first `n` characters, trimmed again at the end.
[[nodiscard]] std::string cut_text(std::string_view text, std::size_t n);

// The wanted name cut to 60 characters ("Overlay" when nothing is left), or
// when another overlay has it, the first of " 2", " 3", ... behind it that
// is free, the whole still within 60 characters.
[[nodiscard]] std::string unique_overlay_name(const std::vector<std::string>& taken, std::string_view wanted);

}  // namespace corvalith::core
