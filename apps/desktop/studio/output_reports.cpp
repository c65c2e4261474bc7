#include "apps/desktop/studio/output_reports.hpp"

#include <chrono>
#include <optional>

#include "studio/host/stream_start_task.hpp"

namespace corvalith::desktop {

namespace {

json::Value report_or_null(const std::optional<studio::StudioOutput>& output) {
  return output ? output_report(*output) : json::Value();
}

// The camera and NDI keep no start time or failure of their own: they show as
// on or off.
json::Value running_report(bool active) {
  json::Value r = json::Value::object();
  r["active"] = active;
  r["reconnecting"] = false;
  r["seconds"] = nullptr;
  r["error"] = nullptr;
  return r;
}

json::Value camera_report(const std::optional<studio::VirtualCameraHandle>& camera) {
  return camera ? running_report(true) : json::Value();
}

json::Value ndi_report(const std::optional<studio::NdiOutput>& ndi) {
  if (!ndi) return json::Value();
  return running_report(ndi->running && ndi->running->load());
}

}  // namespace

json::Value output_report(const studio::StudioOutput& output) {
  json::Value r = json::Value::object();
  r["active"] = output.active();
  r["reconnecting"] = false;
  r["seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - output.started_at()).count();
  if (auto failure = output.failure_text()) {
    r["error"] = *failure;
  } else {
    r["error"] = nullptr;
  }
  return r;
}

json::Value main_stream_report(const studio::StudioState& state) {
  if (state.stream_output) return studio::stream_output_status(*state.stream_output, state.stream_started_at);
  if (auto main = state.encode_groups.find("main"); main != state.encode_groups.end()) {
    return output_report(main->second.output);
  }
  for (const auto& [name, group] : state.encode_groups) {
    if (!group.vertical() && group.output.active()) return output_report(group.output);
  }
  if (state.light_output && state.light_output->active()) return output_report(*state.light_output);
  for (const auto& [name, group] : state.encode_groups) {
    if (group.output.active()) return output_report(group.output);
  }
  if (state.vertical_output && state.vertical_output->active()) return output_report(*state.vertical_output);
  return json::Value();
}

json::Value outputs_report(const studio::StudioState& state) {
  json::Value r = json::Value::object();
  r["stream"] = report_or_null(state.stream_output);
  r["vertical_stream"] = report_or_null(state.vertical_output);
  r["light_stream"] = report_or_null(state.light_output);
  r["record"] = report_or_null(state.recording);
  r["replay"] = report_or_null(state.replay_buffer);
  r["virtualcam"] = camera_report(state.virtual_camera);
  r["ndi"] = ndi_report(state.ndi_output);
  json::Value sources = json::Value::array();
  for (const auto& output : state.source_recordings) {
    if (output.active()) sources.push_back(output.file().string());
  }
  r["source_records"] = std::move(sources);
  return r;
}

}  // namespace corvalith::desktop
