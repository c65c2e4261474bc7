/*
 * Joins the stored upload measurement with a fresh encode plan for the given configuration. Each
 * row takes its server and delay from the stored row with the same id and its need from the plan,
 * and the rows without a problem are then weighed together against the stored upload rate. Shared
 * state is only read, so the result is the caller's to use or drop.
 */
#include "engine/golive_tasks/reach/proposed_upload.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/reach/upload_check.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "golive/plan/encode_plan.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;

}  // namespace

std::optional<golive::UploadMeasurement> upload_check_for_config(const Engine& engine,
                                                                 const golive::GoLiveConfig& config) {
  GoLiveState& state = engine.golive();
  const auto stored = state.upload_measurement.get();
  if (!stored) return std::nullopt;
  const auto profile = state.video_profile.get();
  const auto plan = golive::plan_encode_groups(
      plan_input_for_config(engine, config, encode_budget_input(engine), profile.value_or(golive::VideoProfile{})));
  // The plan's qualities are what will be sent once the encodes are known.
  const bool resolve = state.studio_outputs_on.load() || profile.has_value();
  const bool live = any_hub_live(state);

  const auto estimate = [&](const DestinationConfig& d) -> std::optional<std::uint32_t> {
    // A cut vertical picture has its bitrate in the config, so its need is known even before the
    // plan's qualities can be relied on.
    if (d.canvas == DestinationCanvas::Vertical && config.vertical_source == golive::VerticalSource::Cut) {
      return config.cut.kbps + kUploadSoundKbps;
    }
    const auto it = plan.destinations.find(d.id);
    if (!resolve || it == plan.destinations.end()) return std::nullopt;
    return it->second.quality.kbps + it->second.quality.audio_kbps;
  };

  golive::UploadMeasurement out{.at = stored->at, .measured_by = stored->measured_by, .rows = {}, .verdict = {}};
  std::vector<golive::UploadProbeRow> counted;
  for (const auto& d : config.destinations) {
    const DestinationConfig* primary = primary_of_backup(config, d.id);
    // A backup gets a row only while its primary is off; otherwise the primary's row stands for
    // both.
    if (!d.enabled || (primary && primary->enabled)) continue;
    golive::UploadProbeRow row{.id = d.id, .name = destination_platform_label(d)};
    const auto was = std::ranges::find(stored->rows, d.id, &golive::UploadProbeRow::id);
    const bool known = was != stored->rows.end();
    if (known) {
      row.server = was->server;
      row.delay_ms = was->delay_ms;
      if (!live) row.problem = was->problem;
    }
    // The need comes from the plan if it can, then from the last check, and from a fixed figure
    // for the canvas only when neither knows the destination.
    if (const auto need = estimate(d)) {
      row.need_kbps = *need;
    } else if (known) {
      row.need_kbps = was->need_kbps;
    } else {
      row.need_kbps = d.canvas == DestinationCanvas::Vertical ? kUploadVerticalNeedKbps : kUploadMainNeedKbps;
    }
    // A row with a problem is still shown but adds nothing to the upload needed. The copy has to
    // come before the move below empties `row`.
    if (!row.problem) counted.push_back(row);
    out.rows.push_back(std::move(row));
  }
  out.verdict = golive::upload_check_verdict(stored->verdict.upload_kbps, counted, config.advanced.keep_free_pct);
  return out;
}

}  // namespace corvalith::engine
