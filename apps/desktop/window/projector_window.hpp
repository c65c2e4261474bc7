// The projector's window on this desktop: a GTK top-level window the media engine
// draws into at its rate, either a resizable window 960 pixels wide at the
// picture's shape, or a borderless one covering a display of the screens list.
// Escape and the close button only tell the Studio (the window stays until the
// Studio drops it); a display that goes away does the same for the projector on it.
// A multiview lays its tiles out again at each new size of the window.
//
//   context.open_projector_window = open_gtk_projector;
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "studio/lifecycle/open_projectors.hpp"

namespace corvalith::desktop {

// The client size of a windowed projector for a picture of that shape: 960 wide,
// round(960 / aspect) high, each side counted as 1 when 0.
[[nodiscard]] std::pair<std::uint32_t, std::uint32_t> windowed_projector_size(std::uint32_t canvas_width,
                                                                              std::uint32_t canvas_height);

// On the window's thread, with GTK started.
[[nodiscard]] std::expected<std::unique_ptr<studio::ProjectorWindow>, std::string> open_gtk_projector(
    studio::ProjectorShow show);

}  // namespace corvalith::desktop
