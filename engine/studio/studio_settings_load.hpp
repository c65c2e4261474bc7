// The Studio tools' settings load at start: the six documents of the chat
// counters, chat-bot modules, scene automations, moments, show and last encoder
// benchmark, and the live counter values, read in one blocking job. Each member is
// its value or the error that stopped it; one failure touches only its own
// document, and a missing row gives that document's default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bot/commands/bot_modules.hpp"
#include "core/labels/counters.hpp"
#include "core/moments/moments_config.hpp"
#include "core/moments/scenes_config.hpp"
#include "core/show/show_config.hpp"
#include "studio/settings/studio_bench.hpp"
#include "store/db/database.hpp"

namespace corvalith::engine {

struct LoadedStudioSettings {
  store::StoreResult<std::vector<core::CounterDef>> counters;
  store::StoreResult<core::ModulesConfig> modules;
  store::StoreResult<core::ScenesConfig> scenes;
  store::StoreResult<core::MomentsConfig> moments;
  store::StoreResult<core::ShowConfig> show;
  store::StoreResult<std::optional<studio::PersistedStudioBench>> bench;
  store::StoreResult<std::vector<std::pair<std::string, std::int64_t>>> counter_values;
};

// Blocking; never fails as a whole.
[[nodiscard]] LoadedStudioSettings load_studio_settings(store::Database& db);

// error "a Studio setting couldn't be read" with what= and error=.
void log_studio_setting_error(std::string_view what, const store::StoreError& error);

class StudioTools;

// Puts each loaded document in place, each under its own lock; a document that
// failed keeps its value and is logged with its name.
void apply_studio_tool_settings(StudioTools& tools, LoadedStudioSettings loaded);

}  // namespace corvalith::engine
