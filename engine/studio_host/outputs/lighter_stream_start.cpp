/*
 * Decides from the enabled destinations whether the lighter stream should run, then starts or
 * stops it through the Studio host. Destinations fall into two groups: those that get it
 * regardless, and those moved to it for a slow route, which depend on the encode budget. When the
 * budget is over, or a start made only for the second group fails, they are marked for the main
 * stream again. Nothing is remembered here between calls apart from those marks in the go-live
 * state.
 */
#include "engine/studio_host/outputs/lighter_stream_start.hpp"

#include <algorithm>
#include <utility>

#include "base/log.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/studio_host/outputs/main_output_state.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

// Only a clear "over" counts. A failed answer, or one without a text `level`, reads as within
// budget, so the start goes ahead.
bool budget_over(const studio::HostResult<json::Value>& answer) {
  if (!answer || !answer->is_object()) return false;
  const auto level = answer->find("level");
  return level != answer->end() && level->is_string() && level->get<std::string>() == "over";
}

}  // namespace

async::Task<std::optional<std::string>> start_lighter_stream(const Engine& engine, golive::GoLiveConfig config) {
  auto host = studio_host_or_unavailable(engine);
  // Without a host there is nothing to start or stop, and the caller gets no note, just as after a
  // success.
  if (!host) co_return std::nullopt;
  GoLiveState& state = engine.golive();
  auto asking = (*host)->group_status();
  const bool ready = main_output_streams(co_await std::move(asking));

  bool light_wanted = false;
  bool route_wanted = false;
  bool enhanced = false;
  for (const auto& d : config.destinations) {
    if (!d.enabled) continue;
    // Gathered from every enabled destination, including those that don't want the lighter stream,
    // for the budget question below.
    enhanced |= d.enhanced;
    if (uses_light_stream(d) || whip_simulcast_enabled(config, d)) {
      light_wanted = true;
    } else if (wants_light_stream(state, d)) {
      route_wanted = true;
    }
  }

  bool want = light_wanted || route_wanted;
  // Those that asked for the lighter stream get it whatever the budget; a slow
  // route moves to it only while this computer can take one encode more.
  if (!light_wanted && ready && route_wanted &&
      !hub_is_live(*get_or_create_hub(state, std::string(kLightHub), false))) {
    // Not asked when the light hub is already live, so a running lighter stream isn't stopped here
    // over the budget.
    auto budgeting = (*host)->encode_budget(std::nullopt, enhanced, true);
    if (budget_over(co_await std::move(budgeting))) {
      mark_destinations_for_main(state, config);
      want = false;
    }
  }

  if (ready && want) {
    auto url = local_ingest_address(engine);
    std::string error;
    if (url) {
      auto starting = (*host)->start_light_stream(url->address, url->key + "l");
      auto started = co_await std::move(starting);
      if (started) co_return std::nullopt;
      error = std::move(started.error());
    } else {
      error = to_text(url.error());
    }
    if (route_wanted && !light_wanted) mark_destinations_for_main(state, config);
    base::log_warn(kLog, "the Studio's lighter stream didn't start error={}", error);
    co_return std::string(kLighterDidntStart);
  }

  // Reached when nothing wants the lighter stream, the main output isn't streaming, or the budget
  // was over. The stop is sent without checking whether the stream runs.
  auto stopping = (*host)->stop_light_stream();
  if (auto stopped = co_await std::move(stopping); !stopped) {
    base::log_warn(kLog, "the Studio's lighter stream didn't stop error={}", stopped.error());
  }
  co_return std::nullopt;
}

}  // namespace corvalith::engine
