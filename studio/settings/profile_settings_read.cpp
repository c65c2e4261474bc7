/*
 * Reads a profile's settings from the file or its copy, and decides between defaults and an error
 * when neither reads. The job form runs the same blocking read through spawn_blocking and passes
 * its result on.
 */
#include "studio/settings/profile_settings_read.hpp"

#include <system_error>
#include <utility>

#include "base/async/blocking.hpp"
#include "base/overload.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/json_document.hpp"
#include "base/try.hpp"

namespace corvalith::studio {

namespace {

// A file whose existence can't be checked counts as absent.
bool file_there(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

std::string to_text(const ProfileSettingsProblem& problem) {
  return std::visit(base::Overload{
                        [](ProfileSettingsUnreadable) { return std::string(kProfileSettingsUnreadable); },
                        [](const base::InternalError& e) { return e.message; },
                    },
                    static_cast<const ProfileSettingsProblem::variant&>(problem));
}

std::expected<StudioSettings, ProfileSettingsProblem> read_profile_settings(const std::filesystem::path& path) {
  if (auto doc = store::read_json_with_fallback<StudioSettings>(path)) return std::move(*doc);
  // Reached only when neither file gave settings. If either exists, the profile has saved before,
  // and returning defaults would hide that.
  if (file_there(path) || file_there(store::bak_path(path))) return std::unexpected(ProfileSettingsUnreadable{});
  return studio_settings_default();
}

async::Task<std::expected<StudioSettings, ProfileSettingsProblem>> read_profile_settings_job(
    std::filesystem::path path) {
  // The job owns its path, so it doesn't depend on the coroutine's parameter while it runs.
  auto job = [path = std::move(path)] { return read_profile_settings(path); };
  // A job that couldn't run ends the coroutine here; a failed read is an ordinary result and is
  // returned below.
  CORVALITH_CO_TRY(auto read, co_await async::spawn_blocking(std::move(job)));
  co_return read;
}

}  // namespace corvalith::studio
