/*
 * Reads the shared StudioState into plain facts for planning encodes, and turns its stream outputs
 * into JSON. stream_output_info builds on encode_budget and adds whether the recording is active,
 * so the two agree on the rest. outputs_status passes each output through one helper, which adds
 * the encode time and the skipped count to the common stream status.
 */
#include "studio/host/outputs/output_facts.hpp"

#include <cmath>
#include <utility>

#include "studio/document/lookups.hpp"
#include "studio/host/outputs/stream_start_task.hpp"
#include "studio/lifecycle/studio_status.hpp"

namespace corvalith::studio {

EncodeBudgetFacts encode_budget(StudioState& state, const std::filesystem::path& data_folder) {
  EncodeBudgetFacts facts;
  facts.settings = studio_settings(state, data_folder);
  // With no stage open there is nothing to compare, and both facts keep their false.
  if (state.stage) {
    facts.split_visibility = stream_and_recording_differ(*state.stage);
    facts.vertical_on = vertical_current_scene(*state.stage).has_value();
  }
  facts.replay_ok = state.replay_buffer && !state.replay_buffer->failure_text();
  facts.adjustments = state.stream_adjustments;
  return facts;
}

StreamOutputFacts stream_output_info(StudioState& state, const std::filesystem::path& data_folder) {
  auto facts = encode_budget(state, data_folder);
  return {.settings = std::move(facts.settings),
          .adjustments = facts.adjustments,
          .replay_ok = facts.replay_ok,
          .recording_active = state.recording && state.recording->active(),
          .split_visibility = facts.split_visibility,
          .vertical_on = facts.vertical_on};
}

json::Value encode_ms_value(float ms) {
  const double wide = ms;
  // JSON has no NaN or infinity, so such a time is sent as null.
  if (!std::isfinite(wide)) return nullptr;
  return std::round(wide * 10) / 10;
}

namespace {

json::Value output_status(const StudioOutput& output, std::optional<std::chrono::steady_clock::time_point> started_at) {
  auto s = stream_output_status(output, started_at);
  if (const auto ms = output.encode_ms()) s["encode_ms"] = encode_ms_value(*ms);
  s["engine_skipped"] = output.engine_skipped();
  return s;
}

}  // namespace

std::optional<json::Value> outputs_status(const StudioState& state) {
  json::Value all = json::Value::object();
  for (const auto& [name, group] : state.encode_groups) all[name] = output_status(group.output, group.started);
  // A group named "main" wins; the Studio's own stream only fills the name when it is free.
  if (!all.contains("main") && state.stream_output) {
    all["main"] = output_status(*state.stream_output, state.stream_started_at);
  }
  if (all.empty()) return std::nullopt;
  return all;
}

}  // namespace corvalith::studio
