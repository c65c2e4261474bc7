// Reads of the Studio that live on the window's thread: the files the collection's
// sources name that are missing here (the caller looks for them in a folder), the
// monitoring speakers with the one chosen, the windows a window capture can pick
// and the displays. None changes the Studio.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "ziroraraz/capture/x11_targets.hpp"

namespace corvalith::studio {

// Empty while no Studio is open.
[[nodiscard]] std::vector<std::string> search_missing_files(StudioState& state);
// {"devices": [{"name", "id"}...], "current": {"name", "id"}}, "Default" first.
[[nodiscard]] std::expected<json::Value, std::string> monitoring_devices(const StudioState& state);
// {"front": null, "running": [titles]}: the titled windows a window capture finds,
// each title once, in the X server's order.
[[nodiscard]] json::Value running_apps();
// The displays, the primary one first, the others as the server lists them: a
// projector's screen number is a place in this list.
[[nodiscard]] std::vector<ziroraraz::DisplayRecord> sorted_screens();
// [{"index", "name", "width", "height", "main"}...]: the primary display first,
// named "Display " and its place from 1; empty without an X server.
[[nodiscard]] json::Value screens();
// The vertical canvas's follow state; nothing is ever followed on this platform.
[[nodiscard]] json::Value vertical_follow_off();

}  // namespace corvalith::studio
