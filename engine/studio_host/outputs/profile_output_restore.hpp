// Putting an unconfirmed automatic configuration's previous output settings back
// into the current profile's settings file on disk, without the Studio: the
// shut-down does it after the Studio closed. A missing or damaged file never stops
// it (its ".bak" copy or the defaults take its place); a snapshot that breaks the
// limits lands in the defaults instead. Blocking; writes around the save queue.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "studio/settings/auto_config_journal.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::engine {

// The settings as written, or why the write failed.
[[nodiscard]] std::expected<studio::StudioSettings, std::error_code> restore_profile_output_settings(
    const std::filesystem::path& data_folder, const studio::OutputSnapshot& snapshot);

}  // namespace corvalith::engine
