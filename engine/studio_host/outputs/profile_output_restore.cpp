/*
 * Reads the current profile's settings, lays the snapshot's output values over them and writes the
 * file back with its backup. The wait for queued saves comes first, because one landing later
 * could overwrite the restored values; its outcome is ignored, so the restore goes on either way.
 */
#include "engine/studio_host/outputs/profile_output_restore.hpp"

#include <chrono>

#include "base/json/json.hpp"
#include "engine/studio/auto_config_control.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/json_document.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "studio/settings/video_settings_limits.hpp"

namespace corvalith::engine {
namespace {

// Long enough for the Studio's last queued save of the file to land first.
constexpr std::chrono::milliseconds kSavesWait{500};

}  // namespace

std::expected<studio::StudioSettings, std::error_code> restore_profile_output_settings(
    const std::filesystem::path& data_folder, const studio::OutputSnapshot& snapshot) {
  (void)store::wait_for_saves(kSavesWait);
  const auto library = store::read_stored_library(data_folder).value_or(store::default_library());
  const auto path = store::studio_file_path(data_folder, store::LibraryKind::Profiles, library.profiles.current);
  auto settings = store::read_json_with_fallback<studio::StudioSettings>(path).value_or(studio::studio_settings_default());
  copy_output_settings(snapshot, settings);
  // The limits judge the combination, so when it fails the profile's other values give way to the
  // defaults while the snapshot's are kept.
  if (!studio::video_settings_limits(settings)) {
    settings = studio::studio_settings_default();
    copy_output_settings(snapshot, settings);
  }
  if (auto saved = store::save_file_with_bak(path, json::to_pretty_text(settings)); !saved) {
    return std::unexpected(saved.error());
  }
  return settings;
}

}  // namespace corvalith::engine
