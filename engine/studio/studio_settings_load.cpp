/*
 * Reads the Studio tools' stored settings in one go and hands them to StudioTools in a separate
 * step. The two steps meet only in LoadedStudioSettings, which carries a value or an error per
 * entry, so the database isn't needed while the setters run.
 */
#include "engine/studio/studio_settings_load.hpp"

#include "base/log.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/studio/studio_tools.hpp"
#include "store/tables/chat/quotes.hpp"

namespace corvalith::engine {

namespace {

// On success the value is moved out of loaded, so an entry can be applied once; on failure set
// isn't called and the tools keep what they had.
template <class T, class Set>
void apply_one(std::string_view what, store::StoreResult<T>& loaded, Set set) {
  if (loaded) {
    set(std::move(*loaded));
  } else {
    log_studio_setting_error(what, loaded.error());
  }
}

}  // namespace

LoadedStudioSettings load_studio_settings(store::Database& db) {
  // Filled by position, so the calls must follow the member order of LoadedStudioSettings.
  LoadedStudioSettings out{
      load_setting_doc<StudioCountersSetting>(db),
      load_setting_doc<StudioModulesSetting>(db),
      load_setting_doc<StudioScenesSetting>(db),
      load_setting_doc<StudioMomentsSetting>(db),
      load_setting_doc<StudioShowSetting>(db),
      load_setting_doc<StudioBenchSetting>(db),
      store::list_counters(db),
  };
  return out;
}

void log_studio_setting_error(std::string_view what, const store::StoreError& error) {
  base::log_error(base::LogTarget{"corvalith_engine::studio"}, "a Studio setting couldn't be read what={} error={}",
                  what, store::to_text(error));
}

void apply_studio_tool_settings(StudioTools& tools, LoadedStudioSettings loaded) {
  apply_one("studio_bench", loaded.bench, [&](auto v) { tools.set_bench(std::move(v)); });
  apply_one("counters", loaded.counters, [&](auto v) { tools.set_counters(std::move(v)); });
  apply_one("modules", loaded.modules, [&](auto v) { tools.set_modules(std::move(v)); });
  apply_one("scenes", loaded.scenes, [&](auto v) { tools.set_scenes(std::move(v)); });
  apply_one("moments", loaded.moments, [&](auto v) { tools.set_moments(std::move(v)); });
  apply_one("show", loaded.show, [&](auto v) { tools.set_show(std::move(v)); });
  if (loaded.counter_values) {
    // The store gives a vector of pairs while the tools keep a map, so this entry is converted
    // rather than moved.
    tools.set_counter_values(CounterValues(loaded.counter_values->begin(), loaded.counter_values->end()));
  }
}

}  // namespace corvalith::engine
