// One overlay's page put into the external OBS with one click: a browser
// source named after the overlay, in OBS's program scene, made the first time
// and pointed at the page again after that. The only trace in the program is
// the "obs" status entry, which the connection attempt sets.
//
//   auto placed = co_await add_overlay_to_obs(engine, id);   // {scene, source, created}
#pragma once

#include <chrono>
#include <string>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/obs/open_obs_client.hpp"

namespace corvalith::engine {

struct ObsOverlayPlacement {
  std::string scene;   // OBS's program scene, which holds the source
  std::string source;  // "Corvalith: " and the overlay's name
  bool created = false;
  bool operator==(const ObsOverlayPlacement&) const = default;
};
CORVALITH_JSON_RECORD(ObsOverlayPlacement);

// 404 for an unknown overlay before OBS is tried; every OBS failure is 422
// "unavailable" with the failure's sentence, what OBS already did stays.
[[nodiscard]] async::Task<EngineResult<ObsOverlayPlacement>> add_overlay_to_obs(
    const Engine& engine, std::string id, std::chrono::milliseconds open_limit = kObsRequestOpenLimit);

}  // namespace corvalith::engine
