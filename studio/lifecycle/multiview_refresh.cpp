/*
 * Builds a multiview's state from the stage, compares it with the one kept in the view and draws
 * only on a difference. Refreshes and resizes share one step that draws at once or, while the
 * window's frame is dragged, marks the layout as pending. The end of the drag then draws once,
 * from the latest state.
 */
#include "studio/lifecycle/multiview_refresh.hpp"

#include <utility>

#include "studio/document/lookups.hpp"
#include "studio/lifecycle/scene_lists_view.hpp"

namespace corvalith::studio {

MultiviewOptions multiview_options(const StudioSettings& settings) {
  return {.labels = settings.multiview_labels,
          .safe_areas = settings.multiview_safe_areas,
          .layout = multiview_layout_kind(settings.multiview_layout)};
}

MultiviewState multiview_state_of(Stage& stage, const MultiviewState& sizes, MultiviewOptions options) {
  MultiviewState state;
  for (auto& entry : scene_lists_view(stage)) state.scenes.push_back(std::move(entry.name));
  state.preview = studio_mode_scene(stage);
  // The sizes are copied from the view's own state, so they never count as a change when a refresh
  // compares the two.
  state.canvas_width = sizes.canvas_width;
  state.canvas_height = sizes.canvas_height;
  state.window_width = sizes.window_width;
  state.window_height = sizes.window_height;
  state.labels = options.labels;
  state.safe_areas = options.safe_areas;
  state.layout = options.layout;
  return state;
}

namespace {

// Drawn now, or left for the end of a drag of the window's frame.
void draw_or_defer(MultiviewView& view) {
  if (view.sizing) {
    view.layout_pending = true;
  } else {
    build_multiview_overlay(view.state, view.draw);
  }
}

}  // namespace

bool refresh_projector_view(MultiviewView& view, Stage& stage, MultiviewOptions options) {
  auto next = multiview_state_of(stage, view.state, options);
  if (next == view.state) return false;
  // Stored before the drawing step, which reads view.state now or at the end of the drag.
  view.state = std::move(next);
  draw_or_defer(view);
  return true;
}

void resize_multiview(MultiviewView& view, std::uint32_t width, std::uint32_t height) {
  if (view.state.window_width == width && view.state.window_height == height) return;
  view.state.window_width = width;
  view.state.window_height = height;
  draw_or_defer(view);
}

void set_multiview_sizing(MultiviewView& view, bool started) {
  if (view.sizing == started) return;
  view.sizing = started;
  // The mark is cleared as it is read, so several changes in one drag give one drawing and the
  // next drag starts without a mark.
  if (!started && std::exchange(view.layout_pending, false)) build_multiview_overlay(view.state, view.draw);
}

}  // namespace corvalith::studio
