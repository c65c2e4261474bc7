// The window's thread's word on a device still, before the device is opened for
// one: whether the open collection already holds the device (a source waiting for
// it, or one that has it but shows nothing yet), and when a source of the
// collection shows it, a job that draws that source's picture off the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/own_engine/source_views.hpp"

namespace corvalith::studio {

struct DeviceCheckInputs {
  std::string kind;
  std::string key;       // the device setting
  json::Value value;
  json::Value settings;  // the request's settings, {key: value}
  std::uint32_t width = 0;
};

struct DeviceCheck {
  bool held = false;               // the collection holds the device: it isn't opened a second time
  std::optional<SourceView> job;   // only when not held
};

// Sources of the collection capturing that camera, by the request's setting or by
// one of the camera identity settings; none for a kind that is no camera.
[[nodiscard]] bool camera_device_waiting(Stage& stage, const DeviceCheckInputs& in);
[[nodiscard]] bool camera_device_in_use(Stage& stage, const DeviceCheckInputs& in);
[[nodiscard]] std::optional<SourceView> capture_device_job(Stage& stage, const DeviceCheckInputs& in);

// The task body: no Studio open answers not held and no job.
[[nodiscard]] DeviceCheck capture_device_check(StudioState& state, DeviceCheckInputs in);

}  // namespace corvalith::studio
