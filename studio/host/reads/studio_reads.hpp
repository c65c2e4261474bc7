// Reads of the Studio that live on the window's thread: the engine's pending notices
// and the web pages' stalled flags, the files the collection's sources name that are
// missing here (the caller looks for them in a folder), the monitoring speakers with
// the one chosen, the windows a window capture can pick and the displays. None
// changes the Studio, but for taking the engine's notices, which hands each over once.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "ziroraraz/capture/x11_targets.hpp"

namespace corvalith::studio {

// The media engine's notices gathered since the last take, oldest first; the engine
// keeps none of them. Empty while no Studio or no engine runs.
[[nodiscard]] std::vector<EngineNotice> take_engine_notices(StudioState& state);
// [{"name", "flag"}...]: every open web page, flagged while it is given up as
// stalled. Nothing is reset, so two reads in a row agree. Empty while no Studio is open.
[[nodiscard]] json::Value take_source_notices(StudioState& state);

// Empty while no Studio is open.
[[nodiscard]] std::vector<std::string> search_missing_files(StudioState& state);
// {"devices": [{"name", "id"}...], "current": {"name", "id"}}, "Default" first.
[[nodiscard]] std::expected<json::Value, std::string> monitoring_devices(const StudioState& state);
// {"front": program, "running": [titles]}: the program of the active window (null
// when none is marked active), and the titled windows a window capture finds,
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
