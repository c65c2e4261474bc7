// Reads of the Studio that live on the window's thread: the files the collection's
// sources name that are missing here (the caller looks for them in a folder), the
// monitoring speakers with the one chosen, and the running applications (none on
// this platform). None changes the Studio.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// Empty while no Studio is open.
[[nodiscard]] std::vector<std::string> search_missing_files(StudioState& state);
// {"devices": [{"name", "id"}...], "current": {"name", "id"}}, "Default" first.
[[nodiscard]] std::expected<json::Value, std::string> monitoring_devices(const StudioState& state);
// {"front": null, "running": []}.
[[nodiscard]] json::Value running_apps();

}  // namespace corvalith::studio
