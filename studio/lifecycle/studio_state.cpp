#include "studio/lifecycle/studio_state.hpp"

#include <algorithm>
#include <utility>

#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

bool active(const std::optional<StudioOutput>& slot) { return slot && slot->active(); }

void take_into(std::vector<StudioOutput>& out, std::optional<StudioOutput>& slot) {
  if (slot) out.push_back(std::move(*slot));
  slot.reset();
}

void reap(std::optional<StudioOutput>& slot) {
  if (slot && !slot->active()) slot.reset();
}

}  // namespace

bool any_stream_active(const StudioState& s) {
  if (active(s.stream_output) || active(s.vertical_output) || active(s.light_output)) return true;
  return std::ranges::any_of(s.encode_groups, [](const auto& g) { return g.second.output.active(); });
}

bool outputs_running(const StudioState& s) { return any_stream_active(s) || active(s.recording); }

bool any_output_busy(const StudioState& s) {
  if (any_stream_active(s) || active(s.recording)) return true;
  if (std::ranges::any_of(s.source_recordings, [](const SourceRecording& r) { return r.output.active(); })) return true;
  if (s.replay_buffer && !s.replay_buffer->failure_text()) return true;
  return s.virtual_camera.has_value() || s.ndi_output.has_value();
}

std::vector<StudioOutput> take_studio_outputs(StudioState& s) {
  std::vector<StudioOutput> out;
  take_into(out, s.vertical_output);
  take_into(out, s.light_output);
  take_into(out, s.stream_output);
  for (auto& [name, group] : s.encode_groups) out.push_back(std::move(group.output));
  s.encode_groups.clear();
  take_into(out, s.recording);
  for (auto& r : s.source_recordings) out.push_back(std::move(r.output));
  s.source_recordings.clear();
  take_into(out, s.replay_buffer);
  s.virtual_camera.reset();
  s.ndi_output.reset();
  s.stream_started_at.reset();
  return out;
}

void reap_finished_outputs(StudioState& s) {
  reap(s.stream_output);
  reap(s.vertical_output);
  reap(s.light_output);
  std::erase_if(s.encode_groups, [](const auto& g) { return !g.second.output.active(); });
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
