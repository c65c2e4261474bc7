// Keeping a multiview projector up to date: after every scene edit and every
// change of the Studio's settings the Studio refreshes its projectors, and a
// multiview draws again only when its scenes, the Studio Mode preview or its
// options changed. While the user drags the window's frame nothing is drawn: the
// layout waits for the end of the drag.
#pragma once

#include <cstdint>

#include "studio/document/stage.hpp"
#include "studio/services/multiview_overlay.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::studio {

struct MultiviewOptions {
  bool labels = true;
  bool safe_areas = false;
  std::uint8_t layout = 0;
};
[[nodiscard]] MultiviewOptions multiview_options(const StudioSettings& settings);

// A multiview projector's own record.
struct MultiviewView {
  MultiviewState state;
  bool sizing = false;  // the user drags the window's frame
  bool layout_pending = false;
  MultiviewDraw draw;
};

// The scenes in display order and the Studio Mode preview as the Stage has them,
// the sizes kept from `sizes`, the options given.
[[nodiscard]] MultiviewState multiview_state_of(Stage& stage, const MultiviewState& sizes, MultiviewOptions options);

// True when the state changed (and was drawn, or left for the end of a drag).
bool refresh_projector_view(MultiviewView& view, Stage& stage, MultiviewOptions options);

// The window's new size, laid out as a refresh is.
void resize_multiview(MultiviewView& view, std::uint32_t width, std::uint32_t height);

// The start or end of a drag of the window's frame; a layout asked for during it
// is made at its end.
void set_multiview_sizing(MultiviewView& view, bool started);

}  // namespace corvalith::studio
