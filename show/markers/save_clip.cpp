/*
 * Saves the replay first and stores the marker after it, so no clip marker exists for a replay
 * that failed to save. A rig, replay or marker error goes back to the caller and ends the work
 * there.
 */
#include "show/markers/save_clip.hpp"

#include <filesystem>
#include <utility>

#include "base/text/whitespace.hpp"
#include "engine/tasks/vertical_clip.hpp"
#include "show/markers/markers.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::show {

async::Task<engine::EngineResult<SavedClip>> save_clip(const engine::Engine& engine, std::optional<std::string> label) {
  auto obtaining = rig_require_studio_running(engine);
  auto rig = co_await std::move(obtaining);
  if (!rig) co_return std::unexpected(std::move(rig.error()));
  auto saving = rig_save_replay(engine, *rig);
  auto path = co_await std::move(saving);
  if (!path) co_return std::unexpected(std::move(path.error()));

  std::string text(base::trim(label.value_or("")));
  // A missing label and one of nothing but whitespace both arrive here empty.
  if (text.empty()) text = kClipLabel;
  // The marker is stored as clipped from the start, because the replay is already saved.
  auto marking = add_marker(engine, std::move(text), core::MomentKind::Clip, std::nullopt, true);
  auto marker = co_await std::move(marking);
  if (!marker) co_return std::unexpected(std::move(marker.error()));
  // OBS names its file at once; the Studio's file is handed over by the replay-file wait.
  if (*path) engine::vertical_clip_prepare(engine, std::filesystem::path(**path));
  co_return SavedClip{std::move(*marker), std::move(*path)};
}

}  // namespace corvalith::show
