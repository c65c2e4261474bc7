/*
 * Carries out view placement and cursor requests on the Studio state, reaching the desktop through
 * a layer whose callbacks may be unset. Placing a rectangle needs the main window; the scale and
 * drag state are then read once per request, and attach_view_now does the work inside a placement
 * batch. Forgetting a view takes none of those steps.
 */
#include "studio/host/windows/view_tasks.hpp"

#include <array>
#include <utility>

#include "base/json/json.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

namespace {

double scale_of(const ViewWindowLayer& layer) {
  // An unset callback, an unreadable scale, zero and a negative value all become 1.0, so
  // rectangles are never multiplied by zero.
  if (!layer.scale_factor) return 1.0;
  const auto scale = layer.scale_factor();
  return scale && *scale > 0 ? *scale : 1.0;
}

bool main_window_open(const ViewWindowLayer& layer) { return layer.main_window_open && layer.main_window_open(); }

DragState poll(const ViewWindowLayer& layer) { return layer.poll_drag ? layer.poll_drag() : DragState{}; }

void announce(const ViewWindowLayer& layer, const DragState& drag) {
  if (layer.announce_drag) layer.announce_drag(drag);
}

}  // namespace

std::expected<void, std::string> attach_view_task(StudioState& state, const ViewWindowLayer& layer, ViewKind kind,
                                                  std::optional<PreviewRect> at) {
  // Answered before the window check, so a view can be forgotten when the main window is already
  // gone.
  if (!at) return attach_view_now(state, layer, kind, std::nullopt, 1.0, false);
  if (!main_window_open(layer)) return std::unexpected(std::string(kMainWindowNotOpen));
  const double scale = scale_of(layer);
  const auto drag = poll(layer);
  // Only the caller that gets true here flushes, so a batch opened further out stays open for its
  // owner.
  const bool opened = open_view_placement_batch();
  auto done = attach_view_now(state, layer, kind, std::move(at), scale, drag.hidden);
  // Runs after the attach, so the new view is included, and before the flush, so its changes can
  // join the same batch.
  if (drag.reshow) show_views_after_move(state);
  if (opened) flush_view_placement(layer);
  announce(layer, drag);
  return done;
}

std::expected<void, std::string> place_views_now(StudioState& state, const ViewWindowLayer& layer,
                                                 std::optional<PreviewRect> preview,
                                                 std::optional<PreviewRect> program,
                                                 std::optional<PreviewRect> vertical) {
  const bool opened = open_view_placement_batch();
  std::array<std::pair<ViewKind, std::optional<PreviewRect>>, 3> asked{
      {{ViewKind::Preview, std::move(preview)}, {ViewKind::Program, std::move(program)},
       {ViewKind::Vertical, std::move(vertical)}}};
  bool any = false;
  for (auto& [kind, at] : asked) {
    if (at) {
      any = true;
      continue;
    }
    (void)attach_view_now(state, layer, kind, std::nullopt, 1.0, false);
  }
  std::expected<void, std::string> answer;
  // With no rectangle asked for, the answer keeps its default, which is success, even without a
  // window.
  if (any && !main_window_open(layer)) {
    answer = std::unexpected(std::string(kMainWindowNotOpen));
  } else if (any) {
    const double scale = scale_of(layer);
    const auto drag = poll(layer);
    for (auto& [kind, at] : asked) {
      if (!at) continue;
      auto done = attach_view_now(state, layer, kind, std::move(at), scale, drag.hidden);
      // The answer is replaced only while it is still a success: if preview and vertical both
      // fail, the preview's text stays.
      if (!done && answer) answer = std::move(done);
    }
    announce(layer, drag);
  }
  if (opened) flush_view_placement(layer);
  return answer;
}

void set_preview_cursor_now(StudioState& state, const std::string& cursor) {
  for (const auto kind : {ViewKind::Preview, ViewKind::Program, ViewKind::Vertical}) {
    if (auto& view = state.views.slot(kind).view) view->window->set_cursor(cursor);
  }
}

}  // namespace corvalith::studio
