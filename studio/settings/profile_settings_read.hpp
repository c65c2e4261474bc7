// Reading a profile's Studio settings file when the Studio switches to that
// profile: the file, else its ".bak" copy (not while a save of the file is
// still queued), else the defaults, but only for a profile that has never
// saved its settings. A file that is there and can't be read is never
// replaced by defaults: the switch fails with kProfileSettingsUnreadable.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kProfileSettingsUnreadable = "That profile's settings couldn't be read cleanly.";

// Blocking.
[[nodiscard]] std::expected<StudioSettings, std::string> read_profile_settings(const std::filesystem::path& path);

// A job that never ran fails the switch with its own text.
[[nodiscard]] async::Task<std::expected<StudioSettings, std::string>> read_profile_settings_job(
    std::filesystem::path path);

}  // namespace corvalith::studio
