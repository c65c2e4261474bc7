// Installing a verified update on Linux without running anything downloaded:
// the release (a ZIP of the program's folder, its signature already checked)
// is unpacked beside the installed one, "corvalith-<version>" next to the
// running program's folder, and the folder link "current" is switched to it
// for the restart. A copy not installed behind such a link can't update
// itself.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "apps/desktop/update/update_check.hpp"

namespace corvalith::desktop {

inline constexpr std::uint64_t kUpdateEntryMax = 512ULL << 20;

// "Something went wrong while installing (what)."
[[nodiscard]] UpdateFailure install_failed_failure(const UpdateConfig& config, std::string_view what);

// A name an entry may have: relative, no "." or ".." part, no backslash, no
// control character.
[[nodiscard]] bool safe_entry_name(std::string_view name);

// Unpacks into `<parent of install_dir>/corvalith-<version>` (whole or not at
// all) and returns that folder.
[[nodiscard]] std::expected<std::filesystem::path, UpdateFailure> unpack_update(
    std::span<const std::uint8_t> archive, std::string_view version, const std::filesystem::path& install_dir,
    const UpdateConfig& config);

// Points `<parent of install_dir>/current`, which must be a link, at `release`.
[[nodiscard]] std::expected<void, UpdateFailure> switch_to_release(const std::filesystem::path& install_dir,
                                                                   const std::filesystem::path& release,
                                                                   const UpdateConfig& config);

}  // namespace corvalith::desktop
