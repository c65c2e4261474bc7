// The automatic configuration at quit: settings applied and never kept go back.
// The record counts them as rolled back, the Studio (while it still answers) gets
// the previous encoder settings, and the profile's settings file on disk gets them
// in any case, so the next start opens with them. A journal left by a rollback that
// failed earlier supplies them when the record holds none. The journal goes only
// once the file was written.
#pragma once

#include <memory>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/settings/auto_config_journal.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kAutoConfigShutdownThread = "corvalith-autoconfig-shutdown";

// Puts `snapshot` into the Studio's current settings; any failure ends it quietly.
[[nodiscard]] async::Task<void> restore_auto_config_on_shutdown(std::shared_ptr<studio::StudioHost> host,
                                                                studio::OutputSnapshot snapshot);

// The shut-down's step, before the database's checkpoint. Blocking.
void finish_auto_config_at_shutdown(Engine& engine);

}  // namespace corvalith::engine
