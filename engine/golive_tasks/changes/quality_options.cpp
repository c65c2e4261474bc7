/*
 * Answers the quality menu request by gathering facts first and deciding afterwards. The awaited
 * reads come first: the output settings, the refreshed Studio report, the Studio's status and
 * OBS's answer. What follows runs without another suspension, filling one facts object from a
 * single copy of the configuration and an encode plan made from it. build_quality_options then
 * turns those facts into the response.
 */
#include "engine/golive_tasks/changes/quality_options.hpp"

#include <utility>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/encodes/studio_output_settings.hpp"

namespace corvalith::engine {

async::Task<golive::GoLiveQualityOptionsResponse> quality_options(EngineRef engine, ObsStreamCheck obs_check) {
  GoLiveState& state = engine->golive();
  auto reading = read_studio_output_settings(*engine);
  const golive::VideoProfile output_settings = co_await std::move(reading);
  auto refreshing = refresh_studio_output_info(*engine);
  co_await std::move(refreshing);
  const auto info = state.output_info.get();
  bool studio_running = false;
  if (auto host = studio_host_or_unavailable(*engine)) {
    auto asking = (*host)->status();
    auto status = co_await std::move(asking);
    // A missing host, a failed status call and a closed Studio all count as not running, so none
    // of them fails the request.
    studio_running = status && status->open;
  }
  auto checking = obs_check(engine, state.ingest_address.get());
  const auto obs = co_await std::move(checking);

  golive::QualityOptionsFacts f;
  f.config = golive_config_clone(state);
  f.outputs_running = state.studio_outputs_on.load();
  for (const auto& h : list_hubs(state)) f.hub_live = f.hub_live || hub_is_live(*h.hub);
  f.source = golive::stream_source({.outputs_running = f.outputs_running,
                                    .obs_active = obs.active,
                                    .hub_live = f.hub_live,
                                    .studio_running = studio_running,
                                    .obs_answered = obs.answered,
                                    .obs_to_ingest = obs.to_ingest});
  f.input = plan_input_for_config(*engine, f.config, encode_budget_input(*engine), output_settings);
  f.plan = golive::plan_encode_groups(f.input);
  f.output_settings = output_settings;
  if (info) {
    // Without a Studio report, or with its vertical canvas off, the size stays unset.
    if (info->vertical_on) f.vertical_canvas = std::pair{info->vertical_width, info->vertical_height};
    f.hevc_allowed = info->os == "macos";
  }
  const auto standbys = state.failover.get().standbys;
  for (std::size_t i = 0; i < f.config.destinations.size(); ++i) {
    const auto& d = f.config.destinations[i];
    if (destination_is_enabled(f.config, standbys, d)) f.enabled.insert(d.id);
    // The position i belongs to f.config, the copy f.input was built from. Using a newer clone
    // here could pair a quality with the wrong destination.
    f.resolved.emplace(d.id, resolved_quality_for_view(f.plan, f.input, i));
  }
  f.senders = on_air_senders(state);
  co_return golive::build_quality_options(f);
}

}  // namespace corvalith::engine
