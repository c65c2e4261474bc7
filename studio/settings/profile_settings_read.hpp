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
#include <variant>

#include "base/async/task.hpp"
#include "base/error.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kProfileSettingsUnreadable = "That profile's settings couldn't be read cleanly.";

// Why the switch fails: the file can't be read (kProfileSettingsUnreadable),
// or the job never ran (its own text).
struct ProfileSettingsUnreadable {};
struct ProfileSettingsProblem : std::variant<ProfileSettingsUnreadable, base::InternalError> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const ProfileSettingsProblem& problem);

// Blocking.
[[nodiscard]] std::expected<StudioSettings, ProfileSettingsProblem> read_profile_settings(
    const std::filesystem::path& path);

[[nodiscard]] async::Task<std::expected<StudioSettings, ProfileSettingsProblem>> read_profile_settings_job(
    std::filesystem::path path);

}  // namespace corvalith::studio
