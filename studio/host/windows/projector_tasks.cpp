/*
 * Turns a projector request into an open window and keeps the Studio's list of open projectors in
 * step. show_for settles the engine, title, scene and size; open_projector_now adds the settings'
 * options and a close callback, asks the context for the window and stores the entry. When the
 * callback fires it borrows the Studio state and has drop_projector remove the entry by its
 * number. open_projector_now doesn't save the list, so a caller that wants it on disk saves
 * afterwards, as open_projector_task does.
 */
#include "studio/host/windows/projector_tasks.hpp"

#include <algorithm>
#include <utility>

#include "base/json/json.hpp"
#include "studio/bridge/solo_scenes.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/stage_error.hpp"
#include "studio/host/studio_cell.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/lifecycle/studio_status.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/own_engine.hpp"

namespace corvalith::studio {

namespace {

// Looks among the main scenes, then the vertical ones; show_for treats a name found in neither as
// a source.
bool shows_a_scene(Stage& stage, const std::string& name) {
  if (main_scene_index(stage, name)) return true;
  const auto vertical = vertical_scene_order(stage);
  return std::find(vertical.begin(), vertical.end(), name) != vertical.end();
}

// What the window shows for the request: the program, or one scene at its own size.
std::expected<ProjectorShow, std::string> show_for(Stage& stage, const ProjectorReq& request,
                                                   MultiviewOptions options) {
  auto engine = running_engine(stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  ProjectorShow show;
  show.engine = std::move(*engine);
  if (request.what == "program" || request.what == "multiview") {
    show.title = std::string(request.what == "program" ? kProgramProjectorTitle : kMultiviewProjectorTitle);
    show.canvas_width = stage.canvas.width;
    show.canvas_height = stage.canvas.height;
    if (request.what == "multiview") {
      // The view is shared: the window's show and the copy kept for a reopen point at the same
      // object, so a change to its state is seen through both.
      show.multiview = std::make_shared<MultiviewView>();
      const MultiviewState sizes{.canvas_width = stage.canvas.width, .canvas_height = stage.canvas.height};
      show.multiview->state = multiview_state_of(stage, sizes, options);
    }
    return show;
  }
  const auto name = request.name.value_or("");
  show.title = std::string(kNamedProjectorTitle) + name;
  if (!shows_a_scene(stage, name)) {
    // The engine's views draw scenes: a source is shown through a scene of its
    // own, at the size of its own picture.
    if (auto source = find_source(stage, name); !source) return std::unexpected(to_text(source.error()));
    // The stage's size is only passed in; the window takes the size the solo scene reports. On a
    // 64x36 stage a 32x18 source gets a 32x18 projector.
    auto solo = solo_scene_for(*show.engine, name, stage.canvas.width, stage.canvas.height);
    if (!solo) return std::unexpected(std::move(solo.error()));
    show.scene = std::move(solo->name);
    show.canvas_width = solo->width;
    show.canvas_height = solo->height;
    return show;
  }
  const auto [width, height] = scene_picture_size(stage, name);
  show.scene = name;
  show.canvas_width = width;
  show.canvas_height = height;
  return show;
}

}  // namespace

std::expected<std::uint64_t, std::string> open_projector_now(StudioState& state, const StudioContext& context,
                                                             const ProjectorReq& request) {
  const auto& data = context.data_folder;
  const StudioSettings settings = studio_settings(state, data);
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  if (!context.open_projector_window) return std::unexpected(std::string(kOperationNotHere));
  auto show = show_for(*state.stage, request, multiview_options(settings));
  if (!show) return std::unexpected(std::move(show.error()));
  // Taken before the window exists because the close callback needs it. A window refused below
  // therefore leaves a gap in the numbers, while a request refused by show_for uses none.
  const auto id = ++state.projector_counter;
  show->screen = request.screen;
  show->on_top = request.on_top || settings.projector_on_top;
  show->hide_cursor = settings.projector_hide_cursor;
  // Captures the number and its own copy of the folder, not the state, because it can run long
  // after this call has returned.
  show->closed = [id, data] { (void)with_studio_state([&](StudioState& s) { drop_projector(s, id, data); }); };
  // Copied before the show is moved into the window.
  ProjectorShow kept = *show;
  kept.engine.reset();  // a reopen takes the engine running then
  auto window = context.open_projector_window(std::move(*show));
  // The list is still untouched here, so a window that can't be made leaves the open projectors as
  // they were.
  if (!window) return std::unexpected(std::move(window.error()));
  if (request.screen && settings.projector_one_per_screen) {
    // Replaced entries are moved here and destroyed when the block ends, so no window closes while
    // the list is being walked.
    std::vector<OpenProjector> replaced;
    auto& list = state.projectors;
    for (auto it = list.begin(); it != list.end();) {
      if (it->request.screen == request.screen) {
        replaced.push_back(std::move(*it));
        it = list.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Added after the replacement, since the new entry names the same display and would be taken out
  // with the others.
  state.projectors.push_back(
      OpenProjector{id, request, std::move(kept), context.open_projector_window, std::move(*window)});
  return id;
}

std::expected<json::Value, std::string> open_projector_task(StudioState& state, const StudioContext& context,
                                                            const ProjectorReq& request) {
  auto id = open_projector_now(state, context, request);
  if (!id) return std::unexpected(std::move(id.error()));
  save_projectors(state, context.data_folder);
  return json::Value{{"id", *id}};
}

// The projectors are taken out before the save, so the list it sees is already empty.
void close_projectors_task(StudioState& state, const std::filesystem::path& data_folder) {
  (void)take_projectors(state);
  save_projectors(state, data_folder);
}

void drop_projector(StudioState& state, std::uint64_t id, const std::filesystem::path& data_folder) {
  auto& list = state.projectors;
  const auto it = std::find_if(list.begin(), list.end(), [id](const OpenProjector& p) { return p.id == id; });
  if (it == list.end()) return;
  // Moved to a local so the entry has left the list, and the list has been saved, before its
  // window is destroyed on return.
  const OpenProjector closing = std::move(*it);
  list.erase(it);
  save_projectors(state, data_folder);
}

}  // namespace corvalith::studio
