// Whether a new spec names the device a running capture already has open (so the
// capture is kept), more loosely than full spec equality: a screen by its name or
// number, a window by its number, owner and title, a camera by its normalised path,
// a microphone by its id.
#pragma once

#include <optional>
#include <string>

#include "ziroraraz/graph/source_spec.hpp"

namespace corvalith::ziroraraz {

struct HealingSoundInput;

[[nodiscard]] bool same_device_spec(const std::optional<SourceSpec>& a, const std::optional<SourceSpec>& b);

// A camera's device text with the friendly name before ":\\" cut off and the path
// lower-cased; plain names come back unchanged.
[[nodiscard]] std::string normalize_camera_id(const std::string& device);

// The sound device a desktop-sound capture (or a screen capture with its sound)
// hears: "default" while it follows the system's default, else the device's name.
struct CaptureSoundDevice {
  std::string name;
  bool follows_default = false;
  friend bool operator==(const CaptureSoundDevice&, const CaptureSoundDevice&) = default;
};
// Nothing for other sources, or when the source didn't open as a screen, window or
// sound capture. Takes the input's lock.
[[nodiscard]] std::optional<CaptureSoundDevice> capture_sound_device(bool opened_as_capture, HealingSoundInput* input,
                                                                     const std::optional<SourceSpec>& spec);

}  // namespace corvalith::ziroraraz
