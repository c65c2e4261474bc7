/*
 * Keeps the Studio's list of projector windows in step with the engine and the settings. Around a
 * change of the engine the windows are closed first while their records are held by the caller,
 * which then hands them back to be opened on the engine running by then. Saving and taking the
 * list work on the requests alone. Refreshes pass the settings on to the open windows and leave it
 * to each multiview whether it draws.
 */
#include "studio/lifecycle/open_projectors.hpp"

#include <algorithm>
#include <utility>

#include "base/log.hpp"
#include "studio/bridge/solo_scenes.hpp"
#include "studio/document/lookups.hpp"
#include "studio/lifecycle/studio_saves.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/lifecycle/studio_status.hpp"
#include "studio/own_engine/own_engine.hpp"

namespace corvalith::studio {

namespace {
constexpr base::LogTarget kTarget{"corvalith::studio"};
}  // namespace

std::vector<ProjectorReq> take_projectors(StudioState& state) {
  // The list is emptied first, so when the windows close, at the end of this function, they are no
  // longer found in the state.
  auto taken = std::exchange(state.projectors, {});
  std::vector<ProjectorReq> requests;
  requests.reserve(taken.size());
  for (const auto& p : taken) requests.push_back(p.request);
  return requests;
}

void save_projectors(StudioState& state, const std::filesystem::path& data_folder) {
  if (!studio_settings(state, data_folder).projector_restore) return;
  std::vector<ProjectorReq> open;
  open.reserve(state.projectors.size());
  for (const auto& p : state.projectors) open.push_back(p.request);
  save_studio_text(projectors_path(data_folder), projectors_text(open));
}

std::vector<OpenProjector> close_projector_windows(StudioState& state) {
  auto closed = std::exchange(state.projectors, {});
  // Only the window goes; the number, request, show and opener stay in the record for the
  // reopening.
  for (auto& p : closed) p.window.reset();
  return closed;
}

void reopen_projector_windows(StudioState& state, std::vector<OpenProjector> closed) {
  for (auto& p : closed) {
    // Starts as an error, so a path that never reaches the opener still has a reason for the log
    // below.
    std::expected<std::unique_ptr<ProjectorWindow>, std::string> window =
        std::unexpected(std::string("the Studio is closed"));
    if (state.stage) {
      if (auto engine = running_engine(*state.stage); !engine) {
        window = std::unexpected(to_text(engine.error()));
      } else {
        // The engine is put into a copy: p.show stays without one, so a record in the list doesn't
        // keep the engine alive.
        ProjectorShow show = p.show;
        show.engine = std::move(*engine);
        const auto& canvas = state.stage->canvas;
        std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> size =
            std::pair{canvas.width, canvas.height};
        if (const auto source = show.scene ? solo_scene_source(*show.scene) : std::nullopt) {
          // A new engine has no scene for a source shown alone yet.
          auto solo = solo_scene_for(*show.engine, *source, canvas.width, canvas.height);
          if (solo) {
            size = std::pair{solo->width, solo->height};
          } else {
            size = std::unexpected(std::move(solo.error()));
          }
        } else if (show.scene) {
          size = scene_picture_size(*state.stage, *show.scene);
        } else if (show.multiview) {
          // The multiview is shared with the copy, so this updates the record's own view too,
          // before the window lays it out.
          show.multiview->state.canvas_width = canvas.width;
          show.multiview->state.canvas_height = canvas.height;
        }
        if (!size) {
          window = std::unexpected(std::move(size.error()));
        } else {
          // The new size goes both to the window and to the record: a scene last shown at another
          // size would otherwise keep the old one in the list.
          show.canvas_width = p.show.canvas_width = size->first;
          show.canvas_height = p.show.canvas_height = size->second;
          window = p.opener(std::move(show));
        }
      }
    }
    if (!window) {
      base::log_warn(kTarget, "a projector didn't reopen error={}", window.error());
      // Skipping the push_back is what takes this projector off the list; the ones after it are
      // still tried.
      continue;
    }
    p.window = std::move(*window);
    state.projectors.push_back(std::move(p));
  }
}

void refresh_projector_windows(StudioState& state) {
  if (!state.stage) return;
  const StudioSettings settings = state.settings.value_or(studio_settings_default());
  for (auto& p : state.projectors) {
    p.show.on_top = p.request.on_top || settings.projector_on_top;
    p.show.hide_cursor = settings.projector_hide_cursor;
    if (!p.window) continue;
    // A full-screen projector is passed over, though its record has the new value by now.
    if (!p.request.screen) p.window->set_on_top(p.show.on_top);
    p.window->set_hide_cursor(p.show.hide_cursor);
  }
  refresh_multiview_projectors(state);
}

void refresh_multiview_projectors(StudioState& state) {
  // Every scene edit comes here: with no multiview open it reads nothing.
  const auto shows_multiview = [](const auto& p) { return static_cast<bool>(p.show.multiview); };
  if (!state.stage || std::ranges::none_of(state.projectors, shows_multiview)) return;
  const auto options =
      state.settings ? multiview_options(*state.settings) : multiview_options(studio_settings_default());
  for (auto& p : state.projectors) {
    if (p.show.multiview) (void)refresh_projector_view(*p.show.multiview, *state.stage, options);
  }
}

}  // namespace corvalith::studio
