/*
 * Answers whether outputs are running and empties the output slots of the state, either all at
 * once for a close or only those that have ended. Taking everything moves each output into a stop
 * action, so the state is already clear before the caller runs the slow stops. Reaping instead
 * stops outputs in place by dropping their records.
 */
#include "studio/lifecycle/studio_state.hpp"

#include <algorithm>
#include <utility>

#include "studio/lifecycle/output_flags.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

bool active(const std::optional<StudioOutput>& slot) { return slot && slot->active(); }

StopAction stop_action(StudioOutput output) {
  return [output = std::move(output)]() mutable { output.stop(); };
}

// The camera and NDI stop as their handles go.
template <class Handle>
StopAction release_action(Handle handle) {
  // The handle moves into a local so that it is released during the call, not later when the
  // action itself is destroyed.
  return [handle = std::move(handle)]() mutable { [[maybe_unused]] auto gone = std::move(handle); };
}

void take_into(std::vector<StopAction>& out, std::optional<StudioOutput>& slot) {
  if (slot) out.push_back(stop_action(std::move(*slot)));
  // Moving the output out leaves the slot engaged with an emptied record, so it still has to be
  // reset.
  slot.reset();
}

void reap(std::optional<StudioOutput>& slot) {
  if (slot && !slot->active()) slot.reset();
}

}  // namespace

bool any_stream_active(const StudioState& s) {
  if (active(s.stream_output) || active(s.vertical_stream_output) || active(s.lighter_stream_output)) return true;
  return std::ranges::any_of(s.encode_groups, [](const auto& g) { return g.second.output.active(); });
}

bool outputs_running(const StudioState& s) { return any_stream_active(s) || active(s.recording); }

bool any_output_busy(const StudioState& s) {
  if (any_stream_active(s) || active(s.recording)) return true;
  if (std::ranges::any_of(s.source_recordings, [](const SourceRecording& r) { return r.output.active(); })) return true;
  // A replay buffer counts until it reports a failure, the same test that reaping uses, so a
  // buffer counted here isn't reaped.
  if (s.replay_buffer && !s.replay_buffer->failure_text()) return true;
  return s.virtual_camera.has_value() || s.ndi_output.has_value();
}

std::vector<StopAction> take_studio_outputs(StudioState& s) {
  // Nothing of the main stream's start or of an instant replay may act afterwards.
  s.stream_profile.reset();
  s.stream_started_at.reset();
  s.instant_replay.pending.reset();
  s.instant_replay.playing.reset();
  s.auto_quality_on = false;
  std::vector<StopAction> out;
  take_into(out, s.vertical_stream_output);
  take_into(out, s.lighter_stream_output);
  // The main stream goes before the recording. When the two share an encode and the actions run in
  // this order, the stream ends only its part and the recording's action then stops the output.
  take_into(out, s.stream_output);
  for (auto& [name, group] : s.encode_groups) out.push_back(stop_action(std::move(group.output)));
  s.encode_groups.clear();
  take_into(out, s.recording);
  for (auto& r : s.source_recordings) out.push_back(stop_action(std::move(r.output)));
  s.source_recordings.clear();
  take_into(out, s.replay_buffer);
  if (s.virtual_camera) out.push_back(release_action(std::move(*s.virtual_camera)));
  s.virtual_camera.reset();
  if (s.ndi_output) out.push_back(release_action(std::move(*s.ndi_output)));
  s.ndi_output.reset();
  refresh_output_flags(s);
  return out;
}

void reap_finished_outputs(StudioState& s) {
  reap(s.stream_output);
  reap(s.vertical_stream_output);
  reap(s.lighter_stream_output);
  std::erase_if(s.encode_groups, [](const auto& g) { return !g.second.output.active(); });
  // Checked after both kinds are reaped: the start time stays while the main stream or one encode
  // group is left.
  if (!s.stream_output && s.encode_groups.empty()) s.stream_started_at.reset();
  reap(s.recording);
  std::erase_if(s.source_recordings, [](SourceRecording& r) {
    if (r.output.active()) return false;
    // The scene that framed the source goes with its recording.
    auto engine = r.output.engine();
    r.output.stop();
    if (engine && r.framing_scene) engine->remove_scene(*r.framing_scene);
    return true;
  });
  if (s.replay_buffer && s.replay_buffer->failure_text()) s.replay_buffer.reset();
}

}  // namespace corvalith::studio
