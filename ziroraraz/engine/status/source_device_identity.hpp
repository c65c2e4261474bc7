// Whether a new spec names the device a running capture already has open (so the
// capture is kept), more loosely than full spec equality: a screen by its name or
// number, a window by its number, owner and title, a camera by its normalised path,
// a microphone by its id.
#pragma once

#include <optional>
#include <string>

#include "ziroraraz/graph/source_spec.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] bool same_device_spec(const std::optional<SourceSpec>& a, const std::optional<SourceSpec>& b);

// A camera's device text with the friendly name before ":\\" cut off and the path
// lower-cased; plain names come back unchanged.
[[nodiscard]] std::string normalize_camera_id(const std::string& device);

}  // namespace corvalith::ziroraraz
