/*
 * Starts a video over a scene change and clears it away after its last moment. Starting opens the
 * file without the engine lock, then takes the lock once to install the source, put the new scene
 * on air and record the stinger's times. Ending runs against the frame's time and undoes the
 * source, the renderer's copy and the sound under the same reserved id.
 */
#include "ziroraraz/engine/frame/stinger.hpp"

#include "ziroraraz/engine/sound/audio_lists.hpp"
#include "ziroraraz/engine/apply/graph_apply.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/sources/media_player.hpp"

namespace corvalith::ziroraraz {

void end_finished_stinger(EngineShared& shared, std::uint64_t frame_time_ns) {
  auto& st = shared.state;
  // A frame exactly at end_ns already counts as past the end.
  if (!st.stinger || frame_time_ns < st.stinger->end_ns) return;
  st.stinger.reset();
  // The player closes on a thread of its own when the feed goes.
  st.sources.erase(kStingerSourceId);
  shared.renderer->forget(kStingerSourceId);
  if (shared.send_audio) shared.send_audio(audio_command::RemoveSource{kStingerSourceId});
}

std::expected<void, EngineError> MediaEngine::start_stinger(const std::string& scene, const std::string& video_path,
                                                            std::uint64_t switch_ms) {
  {
    std::lock_guard guard(shared_->lock);
    if (!shared_->state.scenes.contains(scene)) {
      return std::unexpected(message_error("there's no scene called \"" + scene + "\""));
    }
  }
  // Opening starts a decoder: done before the lock is taken.
  auto opened = run_media_file_source(video_path, MediaOpenOptions{}, false);
  if (!opened) return std::unexpected(opened.error());
  if (!(*opened)->has_video) return std::unexpected(message_error("a stinger needs a video with a picture"));
  // At least 1 ns, so a video reporting no duration still ends after it starts.
  const std::uint64_t duration = std::max<std::uint64_t>((*opened)->duration, 1);
  const bool sound = (*opened)->has_audio;
  spec::MediaFile file;
  file.path = video_path;
  file.options.restart_on_activate = false;
  file.options.clear_on_media_end = false;
  auto feed = std::make_shared<MediaPlayerFeed>(std::move(file), nullptr);
  feed->adopt_player(std::move(*opened));
  if (sound) send_source_audio(*shared_, kStingerSourceId, SourceAudio{}, {});

  // Declared outside the locked block so that a previous stinger's entry is destroyed only after
  // the lock is released.
  SourceEntry replaced;
  {
    std::lock_guard guard(shared_->lock);
    auto& st = shared_->state;
    const auto now = shared_->clock->now_ns();
    SourceEntry entry;
    entry.kind = SourceKind::MediaFile;
    entry.feed = feed;
    entry.last_progress_at = now;
    auto& slot = st.sources[kStingerSourceId];
    replaced = std::move(slot);
    slot = std::move(entry);
    pump_source_sound(*shared_, kStingerSourceId, slot.feed);
    // The new scene goes on air at once; the old name is kept in the running stinger, whose switch
    // time comes later.
    const auto old = st.on_air_scene;
    st.on_air_scene = scene;
    if (st.graph_signature &&
        std::find(st.graph_signature->scene_names.begin(), st.graph_signature->scene_names.end(), scene) !=
            st.graph_signature->scene_names.end()) {
      st.graph_signature->program_scene = scene;
    }
    const auto switch_ns = switch_ms * kNanosPerMilli;
    st.scene_shown_at[scene] = now + switch_ns;
    st.transition.reset();
    // With a switch at 500 ms and a 2 s video, the times are 100, 600 and 2,100 ms from now: the
    // lead moves all three alike.
    st.stinger = RunningStinger{old, now + kStingerLeadNs, now + switch_ns + kStingerLeadNs,
                                now + duration + kStingerLeadNs};
    sync_audio_lists(*shared_);
  }
  return {};
}

}  // namespace corvalith::ziroraraz
