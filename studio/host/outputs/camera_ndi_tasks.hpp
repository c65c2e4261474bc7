// The two outputs of the Studio that aren't encoders, on the window's thread: the
// virtual camera (the program, or one source alone) and the NDI source on the
// local network. Every "on" replaces what runs; a failed start leaves it off.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// {"active": true, "every_app": flag} or {"active": false}.
[[nodiscard]] std::expected<json::Value, std::string> set_virtual_camera(StudioState& state, bool on,
                                                                         std::optional<std::string> source);
// After the camera's registration changed: a running camera starts again, showing
// what it showed.
[[nodiscard]] std::expected<void, std::string> setup_virtual_camera(StudioState& state);
// {"active": true, "name": the name announced} or {"active": false, "name": null}.
[[nodiscard]] std::expected<json::Value, std::string> set_ndi_output(StudioState& state, bool on,
                                                                     std::optional<std::string> name);

}  // namespace corvalith::studio
