// Stopping the Studio's streams on the window's thread: all of them at once, the
// lighter or the vertical stream alone, or one encode group (for good, or to make
// way for another). None of them fails, also when nothing of it runs.
#pragma once

#include <filesystem>
#include <string_view>

#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// Every encode group, the vertical, the lighter and the main stream.
void stop_stream(StudioState& state);
void stop_light_stream(StudioState& state);
void stop_vertical_stream(StudioState& state);

enum class GroupClose : bool { Stop, Switch };
// When no stream is live afterwards, the stream's start time and settings go too.
void close_encode_group(StudioState& state, std::string_view name, GroupClose how);

// After a collection was installed: the open Studio's collection saved, to its own
// file or else to `path`.
void save_after_install(StudioState& state, const std::filesystem::path& path);

}  // namespace corvalith::studio
