/*
 * Lays a patch over the show settings by way of their JSON form, so each member is type-checked by
 * the same conversion that reads a whole configuration. The merge is a plain function with no side
 * effects; the task around it takes the state lock before it reads the current settings and holds
 * it until the new ones are in force. Saving comes before the change in memory, so a failed save
 * leaves the running settings as they were.
 */
#include "show/settings/show_settings.hpp"

#include <optional>
#include <utility>

#include "base/json/json.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/settings/patch_kind.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/streaminfo/stream_info_document.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::show {

namespace {

using engine::EngineError;

void unset_blank(std::optional<std::string>& text) {
  if (text && base::trim(*text).empty()) text.reset();
}

}  // namespace

engine::EngineResult<core::ShowConfig> merge_show_patch(const core::ShowConfig& current, const ShowPatch& patch) {
  json::Value doc = json::to_value(current);
  for (const auto& [member, value] : patch) {  // the map's order: by name, byte-wise
    // A name that the JSON form of the settings doesn't have is skipped without an error.
    const auto in_force = doc.find(member);
    if (in_force == doc.end()) continue;
    // An object member (at_zero, watch) is replaced whole, never merged.
    json::Value trial = doc;
    trial[member] = value;
    // Converting after each member lets the error name the one that didn't fit; the message is
    // built from the value still in `doc`, not the refused one.
    if (!json::from_value<core::ShowConfig>(trial)) {
      return std::unexpected(EngineError::invalid(engine::patch_kind_message(member, *in_force)));
    }
    doc = std::move(trial);
  }
  auto next = json::from_value<core::ShowConfig>(doc);
  if (!next) return std::unexpected(EngineError::invalid(json::to_text(next.error())));
  // Done before validation, so the rules see an unset value instead of a string of spaces.
  unset_blank(next->preset_id);
  unset_blank(next->starting_scene);
  unset_blank(next->live_scene);
  unset_blank(next->ending_scene);
  if (auto problem = core::validate_show_config(*next)) return std::unexpected(EngineError::invalid(core::to_text(*problem)));
  return std::move(*next);
}

async::Task<engine::EngineResult<core::ShowConfig>> patch_show_settings(engine::Engine& engine, ShowPatch patch) {
  auto locking = engine::lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  CORVALITH_CO_TRY(auto next, merge_show_patch(engine.studio().show(), patch));
  if (next.preset_id) {
    auto finding = engine::find_stream_info_preset(engine, *next.preset_id);
    auto preset = co_await std::move(finding);
    if (!preset) {
      // Only a missing record is the patch's fault; other lookup errors are passed on unchanged.
      if (preset.error().is<EngineError::NotFoundRecord>()) {
        co_return std::unexpected(EngineError::invalid("preset_id: that preset doesn't exist any more."));
      }
      co_return std::unexpected(std::move(preset.error()));
    }
  }
  auto saving = engine::save_setting_job<engine::StudioShowSetting>(engine, next);
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  engine.studio().set_show(next);
  co_return next;
}

}  // namespace corvalith::show
