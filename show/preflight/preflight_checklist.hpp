// The pre-flight checklist: before a show starts, one row for everything the
// show relies on (the producer, its scenes, sound, cameras, pictures, the
// replay buffer, disk, platforms, stream info, the Discord post, destinations
// and upload). It never fails as a whole: a probe that fails is a row.
//
//   auto building = build_preflight_checklist(engine);
//   core::PreflightView checklist = co_await std::move(building);
//   if (!checklist.ready) ...  // some row has status "fail"
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/show/checklist_row.hpp"
#include "core/show/preflight_view.hpp"
#include "core/show/show_config.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

// What the row groups share while one checklist runs.
struct PreflightRun {
  const engine::Engine& engine;
  core::ShowConfig config;                  // copied once at the start
  std::optional<Rig> rig;                   // none when neither the Studio nor OBS answered
  std::optional<std::string> program_scene;  // none when unknown
  std::vector<core::ChecklistRow> checks;
};

[[nodiscard]] async::Task<core::PreflightView> build_preflight_checklist(const engine::Engine& engine);

// True when no row fails: warnings and skipped checks never block a show.
[[nodiscard]] bool preflight_ready(const std::vector<core::ChecklistRow>& checks);

// The producer inside a sentence ("the Studio", "OBS") and at its start ("The Studio", "OBS").
[[nodiscard]] std::string rig_in_sentence(const Rig& rig);

}  // namespace corvalith::show
