// What becomes of an automatic encoder configuration that was never kept. The
// start puts the settings from before it ("auto-config-pending.json") back into
// the profile's saved settings before the Studio opens and remembers them; once
// the desktop attaches its Studio they go into the running Studio too, with a
// notice. A profile switch, or a hand change of the encoder output settings,
// forgets the configuration and its file instead.
#pragma once

#include <filesystem>
#include <optional>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "studio/settings/auto_config_journal.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::engine {

// The pending file, else its ".bak" copy unless a save or removal of the file
// is still queued. Blocking.
[[nodiscard]] std::optional<studio::PendingApply> read_pending_auto_config(const std::filesystem::path& path);

// Once, at the start, before the Studio opens. Blocking.
void restore_unconfirmed_auto_config(Engine& engine);
// Gives the running Studio what the start put back; a Studio that is not there
// or refuses leaves it for the next attempt.
[[nodiscard]] async::Task<void> apply_pending_auto_config_rollback(EngineRef engine);
// After a profile switch, under the encoder lock. Blocking.
void discard_pending_auto_config(Engine& engine);
// After a hand apply, with the settings the Studio reads back: output settings
// that differ from the applied configuration end it, and the user's stay. Blocking.
void cancel_pending_auto_config(Engine& engine, const studio::StudioSettings& now);

}  // namespace corvalith::engine
