/*
 * Turns the virtual camera and the NDI output on and off, keeping each running output as an
 * optional in StudioState. Each setter drops the old output first, then checks for a stage, then
 * starts the new one, so an early return with an error leaves the slot empty. The camera's two
 * entry points share start_camera, and camera_source carries the last source that started from
 * set_virtual_camera to setup_virtual_camera.
 */
#include "studio/host/outputs/camera_ndi_tasks.hpp"

#include <utility>

#include "studio/bridge/solo_scenes.hpp"
#include "studio/document/lookups.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

// A scene is the camera's picture at the canvas size; any other source is shown by
// itself at the size of its own picture.
std::expected<VirtualCameraHandle, std::string> start_camera(Stage& stage, const std::optional<std::string>& source) {
  auto engine = running_engine(stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  if (!source) {
    return start_virtual_camera(*engine, std::nullopt, stage.canvas.width, stage.canvas.height,
                                stage.canvas.frame_rate);
  }
  // A name that is neither an engine source nor a main scene gets a last look through find_source,
  // which supplies the error text when it's unknown. A name it does find still goes on to
  // solo_scene_for.
  if (!(*engine)->source_entry_by_name(*source) && !main_scene_index(stage, *source)) {
    if (auto known = find_source(stage, *source); !known) return std::unexpected(to_text(known.error()));
  }
  auto solo = solo_scene_for(**engine, *source, stage.canvas.width, stage.canvas.height);
  if (!solo) return std::unexpected(std::move(solo.error()));
  return start_virtual_camera(*engine, solo->name, solo->width, solo->height, stage.canvas.frame_rate);
}

}  // namespace

std::expected<json::Value, std::string> set_virtual_camera(StudioState& state, bool on,
                                                           std::optional<std::string> source) {
  // Off and on both begin here, before the stage check: off thus works without a stage, and two
  // cameras never run side by side.
  state.virtual_camera.reset();
  json::Value out = json::Value::object();
  if (!on) {
    out["active"] = false;
    return out;
  }
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto camera = start_camera(*state.stage, source);
  if (!camera) return std::unexpected(std::move(camera.error()));
  out["active"] = true;
  // Read before the move below, while camera still holds the handle.
  out["every_app"] = camera->every_app();
  state.virtual_camera.emplace(std::move(*camera));
  state.camera_source = std::move(source);
  return out;
}

std::expected<void, std::string> setup_virtual_camera(StudioState& state) {
  // The slot is emptied at once, so a restart that fails leaves no camera. With nothing running
  // this succeeds even without a stage, because that check comes later.
  auto old = std::exchange(state.virtual_camera, std::nullopt);
  if (!old) return {};
  old.reset();  // the camera stops before it starts again
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  // camera_source is empty when the camera showed the program, which start_camera takes as the
  // canvas-sized picture.
  auto camera = start_camera(*state.stage, state.camera_source);
  if (!camera) return std::unexpected(std::string(texts::kCameraDidNotRestart) + camera.error());
  state.virtual_camera.emplace(std::move(*camera));
  return {};
}

std::expected<json::Value, std::string> set_ndi_output(StudioState& state, bool on, std::optional<std::string> name) {
  state.ndi_output.reset();
  json::Value out = json::Value::object();
  if (!on) {
    out["active"] = false;
    out["name"] = nullptr;
    return out;
  }
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  const std::string announced = name.value_or("Corvalith");
  auto started = start_ndi_output(*state.stage, announced);
  if (!started) return std::unexpected(to_text(started.error()));
  state.ndi_output.emplace(std::move(*started));
  out["active"] = true;
  out["name"] = announced;
  return out;
}

}  // namespace corvalith::studio
