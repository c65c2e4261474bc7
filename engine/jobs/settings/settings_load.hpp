// The settings load at start: load_engine_settings reads the settings state,
// with the saved alert queue, from the store once, before the engine exists.
//
// A document that can't be read as its type (damaged, written by something
// else, or not even text) does not stop the start: that document's defaults are
// used for the run, the damage is logged and listed for the page, and the stored
// row is left as it is until the user saves that setting again; a damaged saved
// alert queue starts empty the same way, and a damaged row of the alert rules,
// commands, timers or goals is left out of the run the same way. Only a
// database failure fails.
#pragma once

#include <vector>

#include "core/alerts/playing/alert_queue.hpp"
#include "engine/settings/damaged_setting.hpp"
#include "engine/settings_state.hpp"
#include "store/db/database.hpp"
#include "store/tables/readable_rows.hpp"

namespace corvalith::engine {

struct LoadedSettings {
  SettingsState state;
  core::AlertQueue alert_queue;  // the saved one, or an empty queue
  std::vector<DamagedSetting> damaged;
  std::vector<store::DamagedRow> damaged_rows;  // left out of this run
};

// Blocking: run it on the blocking pool.
[[nodiscard]] store::StoreResult<LoadedSettings> load_engine_settings(store::Database& db);

}  // namespace corvalith::engine
