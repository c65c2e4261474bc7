// The Studio's three native views over the main window's page: the preview (the
// Studio Mode preview scene while Studio Mode is on, else the program), the
// program while Studio Mode is on, and the vertical picture while it is on. The
// page says where each one goes in its own pixels; the Studio keeps that
// placement, builds the view when it can and re-places it after every change.
// The windows themselves are the desktop's, reached through `ViewWindowLayer`.
//
//   auto done = attach_view_now(state, layer, ViewKind::Preview, placement, scale, hidden);
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/form.hpp"
#include "base/json/value.hpp"
#include "studio/lifecycle/view_marks.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {
class MediaEngine;
}

namespace corvalith::studio {

inline constexpr std::string_view kMainWindowNotOpen = "The Corvalith window isn't open.";
inline constexpr std::string_view kVerticalPictureOff = "The vertical picture is off.";
inline constexpr std::string_view kViewNotMade = "The view's window couldn't be made.";
inline constexpr std::string_view kViewNotDrawn = "the view couldn't be drawn: ";

// Where the page draws over a view, in page pixels.
struct PreviewHole {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double r = 0;
};
// The picture's box inside a view, relative to the view's corner.
struct CanvasBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};
// One view's box and look as the page gives it, in page pixels.
struct PreviewRect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double vh = 0;  // the page's visible height; 0: not given
  std::optional<CanvasBox> canvas;
  std::optional<std::uint32_t> bg;
  std::optional<std::uint32_t> stripe;
  std::vector<PreviewHole> holes;
  std::optional<double> opacity;  // none: 1
  std::optional<double> shade;
};
CORVALITH_JSON_RECORD(PreviewHole);
CORVALITH_JSON_RECORD(CanvasBox);
CORVALITH_JSON_RECORD(PreviewRect);

enum class ViewKind : std::uint8_t { Preview, Program, Vertical };

// A view's place in the main window's pixels, and what is cut out of it.
struct ViewPixels {
  struct Cut {
    int x = 0, y = 0, w = 0, h = 0, r = 0;  // relative to the view's corner
    friend bool operator==(const Cut&, const Cut&) = default;
  };
  int x = 0, y = 0, w = 1, h = 1;
  std::vector<Cut> cuts;
  bool shown = true;
  friend bool operator==(const ViewPixels&, const ViewPixels&) = default;
};

// One view's native window; its destructor stops the engine's drawing into it,
// then closes it.
class ViewWindow {
 public:
  virtual ~ViewWindow() = default;
  [[nodiscard]] virtual ziroraraz::ViewKey key() const = 0;
  // Moves, sizes, shows or hides the window and cuts its holes.
  virtual void place(const ViewPixels& at) = 0;
  // The pointer shown over the window, by its CSS name.
  virtual void set_cursor(std::string_view css_name) = 0;
};

// What a new view window shows.
struct ViewOpen {
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  ViewKind kind = ViewKind::Preview;
  std::optional<std::string> scene;  // none: the program
  std::uint32_t canvas_width = 1;
  std::uint32_t canvas_height = 1;
  ViewPixels at;
};

// What a poll of the main window's move and resize gives the views.
struct DragState {
  bool hidden = false;  // the window moves or resizes: views are placed hidden
  bool reshow = false;  // a move just ended while the views were hidden
  // Notices for the page and the settle timer, carried out by `announce`.
  std::vector<std::pair<bool, std::uint64_t>> notices;
  std::optional<std::pair<std::uint64_t, std::uint32_t>> settle_timer;  // generation, ms
};

// The desktop's side of the views: the main window and the windows laid over it.
// Every member runs on the window's thread; an empty one means the desktop has none.
struct ViewWindowLayer {
  std::function<bool()> main_window_open;
  // The main window's scale factor; none when it can't be read.
  std::function<std::optional<double>()> scale_factor;
  std::function<std::expected<std::unique_ptr<ViewWindow>, std::string>(ViewOpen)> open;
  // After a batch of placements: the changes reach the screen together.
  std::function<void()> sync;
  // The user is moving or sizing the main window now.
  std::function<bool()> in_move_size;
  // The main window's inner size in physical pixels; none without the window.
  std::function<std::optional<std::pair<std::uint32_t, std::uint32_t>>()> inner_size;
  // Runs a script in the main window's page; false without the window.
  std::function<bool(const std::string&)> run_in_page;
  // Calls `fire` on the window's thread after the delay.
  std::function<void(std::uint32_t delay_ms, std::function<void()> fire)> after;
  // The move and resize tracking; none: the window never counts as moving.
  std::function<DragState()> poll_drag;
  std::function<void(const DragState&)> announce_drag;
};

// One open view.
struct StudioView {
  std::unique_ptr<ViewWindow> window;
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  ziroraraz::ViewKey key = 0;
  bool hidden_for_move = false;
  bool paused = false;
  bool suspended = false;
  std::optional<std::string> scene;  // what it follows; none: the program
  ViewPixels applied;
  ViewMarks marks;  // as the engine last had them
};

struct ViewSlot {
  std::optional<PreviewRect> placement;  // as the page last asked
  double scale = 1;
  std::optional<StudioView> view;
};

struct StudioViews {
  ViewSlot preview;
  ViewSlot program;
  ViewSlot vertical;
  bool suspended = false;  // the main window is hidden
  [[nodiscard]] ViewSlot& slot(ViewKind kind);
};

// A placement's colour: present below 0x1000000, then opaque with red and blue
// swapped (0xAABBGGRR with AA = FF).
[[nodiscard]] std::optional<std::uint32_t> view_colour(std::optional<std::uint32_t> rgb);
// The window pixels of a placement: the page's pixels times the scale, the holes
// relative to the view, the part below the page's visible height cut off too;
// shown while the opacity is 0.05 or more.
[[nodiscard]] ViewPixels view_pixels(const PreviewRect& rect, double scale);

// Queue of the window thread's placements: while a batch is open, `place_view`
// queues instead of applying; the flush applies them together and syncs once.
// Answers whether this call opened the batch.
[[nodiscard]] bool open_view_placement_batch();
void flush_view_placement(const ViewWindowLayer& layer);
void place_view(StudioView& view, const ViewPixels& at);

struct StudioState;
struct StudioContext;

// The page's placement for one view (none: the view goes and its placement is
// forgotten), at the scale; `hidden` keeps it hidden for a move of the window.
[[nodiscard]] std::expected<void, std::string> attach_view_now(StudioState& state, const ViewWindowLayer& layer,
                                                               ViewKind kind, std::optional<PreviewRect> placement,
                                                               double scale, bool hidden);
void drop_view(StudioState& state, ViewKind kind);
// Brings what the preview or vertical view draws over its picture (the picked
// items, the frames and guides the page asked for) up to date with the Studio;
// the engine is told only of a change. Never fails.
void sync_view_overlay(StudioState& state, ViewKind kind);
// Builds the view from its kept placement when the Studio, Studio Mode and the
// vertical picture allow it.
[[nodiscard]] std::expected<void, std::string> build_view(StudioState& state, const ViewWindowLayer& layer,
                                                          ViewKind kind, bool hidden);
// After the collection changed: each view with a placement is built again; a
// failure is logged and the others go on.
void rebuild_views(StudioState& state, const ViewWindowLayer& layer);
// The main window was shown (true) or hidden (false).
void set_views_suspended(StudioState& state, bool active);
void set_view_scale(StudioState& state, double scale);
// The preview-paused flag as the page asked, given to every open view.
void set_views_paused(StudioState& state, bool paused);
// After any change of the document: the views follow what they should show.
void vertical_scene_now(StudioState& state, const ViewWindowLayer& layer);
// An open, unpaused vertical view draws the vertical picture's current scene.
void follow_vertical_scene(StudioState& state);
// Live move or resize: hidden views stop drawing; shown again, they draw again.
void hide_views_for_move(StudioState& state);
void show_views_after_move(StudioState& state);

}  // namespace corvalith::studio
