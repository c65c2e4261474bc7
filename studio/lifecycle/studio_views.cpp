/*
 * Opens, places and updates the windows that show the engine's picture: preview, program and
 * vertical. Each kind has a slot that keeps the last placement and scale even while no view
 * exists, so a view can be dropped and built again from it. attach_view_now stores a placement,
 * then moves the view or has build_view open one; window moves go through place_view, which queues
 * them while the thread's batch is open, until flush_view_placement. Paused, suspended and hidden
 * for a move are separate flags on a view, and vertical_scene_now brings the views in line with
 * the stage.
 */
#include "studio/lifecycle/studio_views.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/log.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/stage_error.hpp"
#include "studio/lifecycle/pixel_rect.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine_error.hpp"

namespace corvalith::studio {

CORVALITH_JSON_RECORD_FORM(PreviewHole, "PreviewHole", json::field("x", &PreviewHole::x),
                           json::field("y", &PreviewHole::y), json::field("w", &PreviewHole::w),
                           json::field("h", &PreviewHole::h), json::field("r", &PreviewHole::r, json::kDefault))
CORVALITH_JSON_RECORD_FORM(CanvasBox, "CanvasBox", json::field("x", &CanvasBox::x), json::field("y", &CanvasBox::y),
                           json::field("w", &CanvasBox::w), json::field("h", &CanvasBox::h))
CORVALITH_JSON_RECORD_FORM(PreviewRect, "PreviewRect", json::field("x", &PreviewRect::x),
                           json::field("y", &PreviewRect::y), json::field("w", &PreviewRect::w),
                           json::field("h", &PreviewRect::h), json::field("vh", &PreviewRect::vh, json::kDefault),
                           json::field("canvas", &PreviewRect::canvas, json::kSkipNone),
                           json::field("bg", &PreviewRect::bg, json::kSkipNone),
                           json::field("stripe", &PreviewRect::stripe, json::kSkipNone),
                           json::field("holes", &PreviewRect::holes, json::kDefault),
                           json::field("opacity", &PreviewRect::opacity, json::kSkipNone),
                           json::field("shade", &PreviewRect::shade, json::kSkipNone))

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
// The lowest opacity that still shows the window: 0.05 shows it, 0.04 hides it.
constexpr double kShownOpacity = 0.05;

int to_pixels(double page, double scale) {
  const double v = std::round(page * scale);
  // Limited to a million pixels either way before the cast, because converting a double beyond
  // int's range is undefined.
  return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

// The window thread's open placement batch.
struct PlacementBatch {
  bool open = false;
  // At most one entry for each window, in the order they were first queued. The pointers don't own
  // their windows, so a window has to leave this list before it is destroyed.
  std::vector<std::pair<ViewWindow*, ViewPixels>> changes;
};
PlacementBatch& batch() {
  // One batch for each thread: a batch open on one doesn't hold back placements made on another.
  thread_local PlacementBatch b;
  return b;
}

void forget_queued(ViewWindow* window) {
  auto& changes = batch().changes;
  std::erase_if(changes, [window](const auto& c) { return c.first == window; });
}

// Takes red from the lowest byte, the order view_colour produces, so 0xFF0000FF gives {1, 0, 0,
// 1}. The top byte is ignored and alpha is set to 1.
std::array<float, 4> rgba(std::uint32_t abgr) {
  return {static_cast<float>(abgr & 0xFF) / 255.0F, static_cast<float>((abgr >> 8) & 0xFF) / 255.0F,
          static_cast<float>((abgr >> 16) & 0xFF) / 255.0F, 1.0F};
}

// What the engine draws round and over the picture, from the placement.
ziroraraz::PreviewOverlay view_overlay(const PreviewRect& rect, double scale) {
  ziroraraz::PreviewOverlay overlay;
  if (auto bg = view_colour(rect.bg)) overlay.background = rgba(*bg);
  if (auto stripe = view_colour(rect.stripe)) {
    ziroraraz::PreviewOutside outside;
    outside.stripe = rgba(*stripe);
    // Replaces the full alpha that rgba gives, so the stripe is drawn at 35 percent.
    outside.stripe[3] = 0.35F;
    overlay.outside = outside;
  }
  if (rect.canvas) {
    // Scaled but not rounded to whole pixels: 10.5 at a scale of 1.5 becomes 15.75.
    overlay.canvas_rect =
        std::array<float, 4>{static_cast<float>(rect.canvas->x * scale), static_cast<float>(rect.canvas->y * scale),
                             static_cast<float>(rect.canvas->w * scale), static_cast<float>(rect.canvas->h * scale)};
  }
  if (rect.shade) overlay.dim = static_cast<float>(*rect.shade);
  return overlay;
}

bool studio_mode_on(StudioState& state) { return state.stage && studio_mode_scene(*state.stage).has_value(); }

// The window is shown as the placement says unless the view rests.
ViewPixels as_shown(const StudioView& view, ViewPixels at) {
  // This can only turn "shown" off; a placement that is itself hidden stays hidden. Suspension
  // isn't counted here, as only the engine is told of it.
  at.shown = at.shown && !view.paused && !view.hidden_for_move;
  return at;
}

// Sends placement colours and marks together, so a change to either goes out with the other's
// current value. The slot must have a placement.
void push_overlay(const StudioView& view, const ViewSlot& slot) {
  auto overlay = view_overlay(*slot.placement, slot.scale);
  overlay.outlines = view.marks.outlines;
  overlay.guides = view.marks.guides;
  view.engine->set_view_content(view.key, std::move(overlay));
}

// The slot must have a placement, which is read without a check. The window comes first, because
// the engine's size is taken from view.applied, which place_view sets even when the move itself is
// only queued.
void apply_placement(StudioView& view, const ViewSlot& slot) {
  const auto& rect = *slot.placement;
  place_view(view, as_shown(view, view_pixels(rect, slot.scale)));
  push_overlay(view, slot);
  // Kept to at least 1 because the cast is to unsigned: a negative size would turn into a huge
  // one.
  view.engine->resize_view(view.key, static_cast<std::uint32_t>(std::max(view.applied.w, 1)),
                           static_cast<std::uint32_t>(std::max(view.applied.h, 1)));
}

// What a view of that kind follows now, and the picture's size.
struct ViewContent {
  // Empty when the view follows the program; sync_view_overlay then takes the program's scene.
  std::optional<std::string> scene;
  std::pair<std::uint32_t, std::uint32_t> size;
};
ViewContent content_for(Stage& stage, ViewKind kind) {
  switch (kind) {
    case ViewKind::Preview:
      if (auto scene = studio_mode_scene(stage)) return {scene, scene_picture_size(stage, *scene)};
      return {std::nullopt, {stage.canvas.width, stage.canvas.height}};
    case ViewKind::Program:
      return {std::nullopt, {stage.canvas.width, stage.canvas.height}};
    case ViewKind::Vertical: {
      const auto scene = vertical_current_scene(stage).value_or("");
      return {scene, scene_picture_size(stage, scene)};
    }
  }
  return {};
}

const char* rebuild_warning(ViewKind kind) {
  switch (kind) {
    case ViewKind::Preview:
      return "the preview didn't rebuild";
    case ViewKind::Program:
      return "the program view didn't rebuild";
    case ViewKind::Vertical:
      return "the vertical preview didn't rebuild";
  }
  return "";
}

}  // namespace

ViewSlot& StudioViews::slot(ViewKind kind) {
  switch (kind) {
    case ViewKind::Preview:
      return preview;
    case ViewKind::Program:
      return program;
    case ViewKind::Vertical:
      return vertical;
  }
  return preview;
}

std::optional<std::uint32_t> view_colour(std::optional<std::uint32_t> rgb) {
  // Anything above 24 bits is no colour and gives none. Otherwise red and blue change places under
  // a full alpha: 0x336699 becomes 0xFF996633.
  if (!rgb || *rgb >= 0x1000000U) return std::nullopt;
  const std::uint32_t r = (*rgb >> 16) & 0xFF;
  const std::uint32_t g = (*rgb >> 8) & 0xFF;
  const std::uint32_t b = *rgb & 0xFF;
  return 0xFF000000U | (b << 16) | (g << 8) | r;
}

ViewPixels view_pixels(const PreviewRect& rect, double scale) {
  ViewPixels px;
  const auto box = view_rect_to_pixels(rect.x, rect.y, rect.w, rect.h, scale);
  px.x = box.x;
  px.y = box.y;
  px.w = static_cast<int>(box.width);
  px.h = static_cast<int>(box.height);
  for (const auto& hole : rect.holes) {
    // Holes come in page coordinates and cuts are measured from the window's corner: a hole at x
    // 130 in a rect at x 100 is cut at 60 with a scale of 2.
    px.cuts.push_back({to_pixels(hole.x - rect.x, scale), to_pixels(hole.y - rect.y, scale), to_pixels(hole.w, scale),
                       to_pixels(hole.h, scale), to_pixels(hole.r, scale)});
  }
  // What lies below the page's visible area is the page's to draw.
  if (rect.vh > 0 && rect.y + rect.h > rect.vh) {
    // With y 100, vh 250 and a scale of 2, the cut starts 300 pixels down and runs to the window's
    // bottom. A rect that starts below vh gives a negative top, which becomes 0, so the whole
    // window is cut.
    const int top = std::max(to_pixels(rect.vh - rect.y, scale), 0);
    px.cuts.push_back({0, top, px.w, px.h - top, 0});
  }
  // A placement without an opacity counts as fully shown.
  px.shown = rect.opacity.value_or(1.0) >= kShownOpacity;
  return px;
}

bool open_view_placement_batch() {
  auto& b = batch();
  // False tells a nested caller that the batch, and so its flush, belongs to someone else.
  if (b.open) return false;
  b.open = true;
  b.changes.clear();
  return true;
}

void flush_view_placement(const ViewWindowLayer& layer) {
  auto& b = batch();
  if (!b.open) return;
  // The batch is closed and its list taken out before any window is placed, so a placement made
  // meanwhile goes straight to its window and can't change the list being walked.
  b.open = false;
  auto changes = std::move(b.changes);
  b.changes.clear();
  for (auto& [window, at] : changes) window->place(at);
  // One sync for the whole batch, and none when nothing was queued.
  if (!changes.empty() && layer.sync) layer.sync();
}

void place_view(StudioView& view, const ViewPixels& at) {
  // Recorded even when the move is only queued, so code that reads the applied position before the
  // flush gets the newest one.
  view.applied = at;
  auto& b = batch();
  if (!b.open) {
    view.window->place(at);
    return;
  }
  auto* window = view.window.get();
  auto queued = std::find_if(b.changes.begin(), b.changes.end(), [window](const auto& c) { return c.first == window; });
  if (queued != b.changes.end()) {
    // The last placement wins, so a window moved several times in a batch is placed once.
    queued->second = at;
  } else {
    b.changes.emplace_back(window, at);
  }
}

void drop_view(StudioState& state, ViewKind kind) {
  auto& slot = state.views.slot(kind);
  if (!slot.view) return;
  // Must come before the reset: the batch holds a bare pointer, and a flush would otherwise place
  // a destroyed window. The slot's placement stays, so build_view can open the view again.
  forget_queued(slot.view->window.get());
  slot.view.reset();
}

std::expected<void, std::string> attach_view_now(StudioState& state, const ViewWindowLayer& layer, ViewKind kind,
                                                 std::optional<PreviewRect> placement, double scale, bool hidden) {
  auto& slot = state.views.slot(kind);
  // No placement means the view is no longer wanted, so the stored one goes too and later rebuilds
  // leave this kind alone.
  if (!placement) {
    drop_view(state, kind);
    slot.placement.reset();
    return {};
  }
  // Stored before building because build_view reads it from the slot. It stays there if building
  // fails, so a later call can try again.
  slot.placement = std::move(*placement);
  slot.scale = scale;
  if (!slot.view) return build_view(state, layer, kind, hidden);
  auto& view = *slot.view;
  // This only ever sets the flag; passing false doesn't bring back a view hidden for a move, which
  // is left to show_views_after_move. It is set before the placement because as_shown reads it.
  if (hidden && !view.hidden_for_move) {
    view.hidden_for_move = true;
    view.engine->set_view_hidden(view.key, true);
  }
  apply_placement(view, slot);
  return {};
}

// Success doesn't promise a view: without a placement, without Studio Mode for the program view,
// or without a vertical scene for the vertical one, there is nothing to show and the answer is
// still success. A missing stage is an error except for the vertical view.
std::expected<void, std::string> build_view(StudioState& state, const ViewWindowLayer& layer, ViewKind kind,
                                            bool hidden) {
  auto& slot = state.views.slot(kind);
  if (!slot.placement) return {};
  if (!state.stage) {
    if (kind == ViewKind::Vertical) return {};
    return std::unexpected(std::string(texts::kStartStudioFirst));
  }
  if (kind == ViewKind::Program && !studio_mode_on(state)) {
    drop_view(state, kind);
    return {};
  }
  if (kind == ViewKind::Vertical && !vertical_current_scene(*state.stage)) {
    drop_view(state, kind);
    return {};
  }
  // The window's own opener answers when the main window is gone.
  if (!layer.open) return std::unexpected(std::string(kMainWindowNotOpen));
  auto engine = running_engine(*state.stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  auto content = content_for(*state.stage, kind);
  ViewOpen asked{
      *engine, kind, content.scene, content.size.first, content.size.second, view_pixels(*slot.placement, slot.scale)};
  auto window = layer.open(std::move(asked));
  if (!window) return std::unexpected(std::move(window.error()));

  // The old view goes only once the new window is open, so a failed open leaves it as it was.
  drop_view(state, kind);
  StudioView view;
  // Read before the next line moves the window out.
  view.key = (*window)->key();
  view.window = std::move(*window);
  view.engine = std::move(*engine);
  view.scene = content.scene;
  view.hidden_for_move = hidden;
  if (hidden) view.engine->set_view_hidden(view.key, true);
  // A new view starts with no flags set, so the state's pause and suspension are handed on before
  // the first placement; otherwise a view built during a pause would show its window.
  if (state.preview_paused) {
    view.paused = true;
    view.engine->set_view_paused(view.key, true);
  }
  if (state.views.suspended) {
    view.suspended = true;
    view.engine->set_view_held(view.key, true);
  }
  // The view has to be in its slot first, since sync_view_overlay looks it up there.
  slot.view = std::move(view);
  apply_placement(*slot.view, slot);
  sync_view_overlay(state, kind);
  // Building the preview also updates the other two kinds. That call builds only program and
  // vertical views, so it doesn't come back to this line.
  if (kind == ViewKind::Preview) vertical_scene_now(state, layer);
  return {};
}

// Works out the outlines and guides for the scene a view shows and sends them if they changed. The
// program view carries none.
void sync_view_overlay(StudioState& state, ViewKind kind) {
  auto& slot = state.views.slot(kind);
  if (!state.stage || !slot.view || !slot.placement || kind == ViewKind::Program) return;
  auto& view = *slot.view;
  const auto scene = view.scene ? *view.scene : program_scene(*state.stage);
  const bool picked_here = state.preview_selection && state.preview_selection->scene == scene;
  const bool frames = state.frames_scene == scene;
  ViewMarks marks;
  if (picked_here || frames) {
    // A scene gone since it was picked draws nothing.
    if (auto items = list_scene_items(*state.stage, scene)) {
      // Picks from another scene are left out, so a view that is here only for its frames gets an
      // empty list of picked items.
      marks = view_marks(*items, picked_here ? state.preview_selection->items : std::vector<std::int64_t>{}, frames,
                         state.selection_guides, slot.scale);
    }
  }
  // Equal marks send nothing, so repeated calls cost the engine no update. Marks left empty above
  // differ from earlier ones and so clear them.
  if (marks == view.marks) return;
  view.marks = std::move(marks);
  push_overlay(view, slot);
}

void rebuild_views(StudioState& state, const ViewWindowLayer& layer) {
  for (const auto kind : {ViewKind::Preview, ViewKind::Program, ViewKind::Vertical}) {
    // Dropped first, so a kind whose build fails ends up with no view but keeps its placement. The
    // failure is logged and the remaining kinds still get their turn.
    drop_view(state, kind);
    if (auto built = build_view(state, layer, kind, false); !built) {
      base::log_warn(kTarget, "{} error={}", rebuild_warning(kind), built.error());
    }
  }
}

void set_views_suspended(StudioState& state, bool active) {
  // The argument is the opposite of the flag: inactive means suspended. It is kept in the state as
  // well, for views built later.
  state.views.suspended = !active;
  for (const auto kind : {ViewKind::Preview, ViewKind::Program, ViewKind::Vertical}) {
    auto& view = state.views.slot(kind).view;
    if (!view || view->suspended == state.views.suspended) continue;
    view->suspended = state.views.suspended;
    view->engine->set_view_held(view->key, view->suspended);
  }
}

void set_view_scale(StudioState& state, double scale) {
  for (const auto kind : {ViewKind::Preview, ViewKind::Program, ViewKind::Vertical}) {
    auto& slot = state.views.slot(kind);
    if (!slot.placement) continue;
    // Stored even without a view, so a later build uses the new scale.
    slot.scale = scale;
    if (slot.view) apply_placement(*slot.view, slot);
  }
}

void set_views_paused(StudioState& state, bool paused) {
  // Kept in the state so that build_view can pause views opened later.
  state.preview_paused = paused;
  for (const auto kind : {ViewKind::Preview, ViewKind::Program, ViewKind::Vertical}) {
    auto& slot = state.views.slot(kind);
    if (!slot.view || slot.view->paused == paused) continue;
    slot.view->paused = paused;
    slot.view->engine->set_view_paused(slot.view->key, paused);
    // Placed again after the flag changes, because as_shown turns a paused view's window off and a
    // resumed one's back on if nothing else hides it.
    if (slot.placement) apply_placement(*slot.view, slot);
  }
}

void follow_vertical_scene(StudioState& state) {
  auto& view = state.views.vertical.view;
  // A paused view keeps its recorded scene, so a call after the pause still sees the difference
  // and catches up.
  if (!state.stage || !view || view->paused) return;
  const auto vertical = vertical_current_scene(*state.stage);
  if (!vertical || view->scene == vertical) return;
  view->scene = vertical;
  view->engine->replace_view_state(view->key, vertical);
}

// Brings the views in line with the stage after its scenes or modes change. Failed builds are only
// logged, as there is no result to return them in.
void vertical_scene_now(StudioState& state, const ViewWindowLayer& layer) {
  if (!state.stage) return;
  auto& stage = *state.stage;
  const auto shown = studio_mode_scene(stage);
  // Both sides are optional, so leaving Studio Mode also counts as a change: the preview goes from
  // a scene to none and follows the program again.
  if (auto& view = state.views.preview.view; view && view->scene != shown) {
    view->scene = shown;
    view->engine->replace_view_state(view->key, shown);
  }
  // The program view lives exactly while Studio Mode is on.
  if (!shown) {
    drop_view(state, ViewKind::Program);
  } else if (state.views.program.placement && !state.views.program.view) {
    if (auto built = build_view(state, layer, ViewKind::Program, false); !built) {
      base::log_warn(kTarget, "the program view didn't open error={}", built.error());
    }
  }
  const auto vertical = vertical_current_scene(stage);
  auto& slot = state.views.vertical;
  if (!vertical) {
    // Only the view goes; its placement stays in the slot, so the build below can open it when the
    // canvas is on again.
    drop_view(state, ViewKind::Vertical);
  } else if (slot.view) {
    follow_vertical_scene(state);
  } else if (slot.placement) {
    if (auto built = build_view(state, layer, ViewKind::Vertical, false); !built) {
      base::log_warn(kTarget, "the vertical preview didn't open error={}", built.error());
    }
  }
}

void hide_views_for_move(StudioState& state) {
  for (const auto kind : {ViewKind::Preview, ViewKind::Program, ViewKind::Vertical}) {
    auto& view = state.views.slot(kind).view;
    if (!view) continue;
    // The window is moved out of sight once, but the engine is told on each call, flag or not.
    if (!view->hidden_for_move) {
      view->hidden_for_move = true;
      // Starts from the applied position rather than the placement, so only "shown" changes.
      // Inside an open batch the hiding is queued like any other move.
      auto at = view->applied;
      at.shown = false;
      place_view(*view, at);
    }
    view->engine->set_view_hidden(view->key, true);
  }
}

void show_views_after_move(StudioState& state) {
  for (const auto kind : {ViewKind::Preview, ViewKind::Program, ViewKind::Vertical}) {
    auto& slot = state.views.slot(kind);
    if (!slot.view) continue;
    slot.view->engine->set_view_hidden(slot.view->key, false);
    // Only a window that a move had hidden needs placing again. The flag is cleared first because
    // as_shown reads it; a paused view still stays out of sight.
    if (!slot.view->hidden_for_move) continue;
    slot.view->hidden_for_move = false;
    if (slot.placement) apply_placement(*slot.view, slot);
  }
}

}  // namespace corvalith::studio
