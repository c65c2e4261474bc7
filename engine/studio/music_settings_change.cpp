/*
 * Merges a patch into the music settings, saves them, puts them in force and sends the overlays
 * the new state. The steps depend on their order: the frame and the returned view are both built
 * from the engine's music state, so they come after the new settings are in place and the player's
 * old problems are cleared.
 */
#include "engine/studio/music_settings_change.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/try.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/music/music_check.hpp"
#include "engine/music/music_state.hpp"
#include "engine/settings/state_lock.hpp"

namespace corvalith::engine {

EngineResult<MusicConfig> merge_music_patch(const MusicConfig& current, const ConfigPatch& patch) {
  // Blank texts become none before the rules look at them, so the merge checks kinds only.
  CORVALITH_TRY(MusicConfig next,
                merge_config_patch(current, patch, [](const MusicConfig&) { return std::optional<std::string>(); }));
  // Must run before the rules, which would otherwise judge a blank text as if it were a name.
  unset_blank_music_texts(next);
  if (auto problem = validate_music_config(next)) return std::unexpected(EngineError::invalid(std::string(*problem)));
  return next;
}

void publish_music_now(const Engine& engine) {
  // Worked out for this moment from the settings, the player and the steady clock.
  const MusicNowPlaying now = music_now(engine.music().config(), engine.music().player(), engine.clock().steady_ms());
  engine.bus().send_overlay(
      build_overlay_frame(overlay_target::SoundLayers{}, 0, "music", music_now_playing_to_json(now)));
}

async::Task<EngineResult<MusicView>> change_music_settings(Engine& engine, ConfigPatch patch) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  CORVALITH_CO_TRY(auto next, merge_music_patch(engine.music().config(), patch));
  auto saving = save_setting_job<MusicSetting>(engine, next);
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  // The settings are moved away here, so nothing below may use next.
  engine.music().set_config(std::move(next));
  engine.music().update_player([](MusicPlayer& p) {
    p.beat_problem.reset();
    p.song_problem.reset();
  });
  publish_music_now(engine);
  co_return music_view(engine);
}

}  // namespace corvalith::engine
