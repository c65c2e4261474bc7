// A small picture of a source or of one scene item, in two halves: the window's
// thread checks the names, fixes the size and makes sure the engine runs; the
// caller draws and encodes the picture off the window, from the request alone.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "studio/lifecycle/studio_command.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/own_engine/source_views.hpp"

namespace corvalith::studio {

struct PictureRequest {
  std::optional<std::string> placement;  // the item's holder (its scene or group); none for a source
  SourceView view;                       // the engine, the output size (at most 640 a side) and the source's
  bool with_filters = false;
};

// None while the engine shows nothing of the source yet (or at a side of 0).
[[nodiscard]] std::expected<std::optional<PictureRequest>, std::string> picture_task(StudioState& state,
                                                                                    const command::Picture& asked);

}  // namespace corvalith::studio
