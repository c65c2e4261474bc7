/*
 * Builds JSON reports by reading the state passed in and changing nothing in it. One output's
 * report is the common piece: the choice of main stream falls back on it, and the statistics take
 * it for two side outputs, with null standing for an output that doesn't exist.
 */
#include "apps/desktop/studio/output_reports.hpp"

#include <chrono>
#include <optional>

#include "studio/host/outputs/stream_start_task.hpp"

namespace corvalith::desktop {

namespace {

json::Value report_or_null(const std::optional<studio::StudioOutput>& output) {
  return output ? output_report(*output) : json::Value();
}

}  // namespace

json::Value output_report(const studio::StudioOutput& output) {
  json::Value r = json::Value::object();
  // An output that exists but has stopped still gets a full report, with "active" false and its
  // failure text if it has one.
  r["active"] = output.active();
  r["reconnecting"] = false;
  // Counted up to now on the steady clock, so changes of the wall clock don't move it.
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
  // The group "main" is reported even when inactive; the later choices have to be active.
  if (auto main = state.encode_groups.find("main"); main != state.encode_groups.end()) {
    return output_report(main->second.output);
  }
  for (const auto& [name, group] : state.encode_groups) {
    if (!group.vertical() && group.output.active()) return output_report(group.output);
  }
  if (state.lighter_stream_output && state.lighter_stream_output->active()) {
    return output_report(*state.lighter_stream_output);
  }
  // Only vertical groups can still match here, as the loop above returned for any other active
  // one.
  for (const auto& [name, group] : state.encode_groups) {
    if (group.output.active()) return output_report(group.output);
  }
  if (state.vertical_stream_output && state.vertical_stream_output->active()) {
    return output_report(*state.vertical_stream_output);
  }
  return json::Value();
}

void add_output_readings(json::Value& stats, const studio::StudioState& state) {
  // The recording under the name the obs-websocket requests and the output checks use.
  stats["record"] = stats.contains("recording") ? stats["recording"] : json::Value();
  stats["vertical_stream"] = report_or_null(state.vertical_stream_output);
  stats["light_stream"] = report_or_null(state.lighter_stream_output);
}

}  // namespace corvalith::desktop
