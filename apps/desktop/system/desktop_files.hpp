// The program's desktop files, built into it from apps/desktop/share: the
// shipped desktop entry (the one the run-time entry is made from) and the
// icon drawn at the hicolor theme's sizes (the windows' icons).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace corvalith::desktop {

struct IconPicture {
  int size = 0;  // square
  std::span<const std::uint8_t> png;
};

[[nodiscard]] std::string_view shipped_desktop_entry();
// From the smallest to the largest.
[[nodiscard]] std::span<const IconPicture> icon_pictures();

}  // namespace corvalith::desktop
