/*
 * Runs the polling loop behind the events: take a sample, compare it with the one before, publish
 * the differences to the engine's hub, then wait for a wakeup or a timeout. A sample is put
 * together from the Studio host's state and two library lookups, awaited one after another, so its
 * parts can be slightly apart in time.
 */
#include "server/obsws/obsws_event_task.hpp"

#include <chrono>
#include <tuple>
#include <utility>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive_tasks/loop/supervision_rules.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "server/obsws/obsws_library_requests.hpp"
#include "server/obsws/obsws_studio.hpp"

namespace corvalith::server {

namespace {

using namespace std::chrono_literals;

constexpr auto kSampleWait = 1s;
constexpr auto kSettle = 30ms;

}  // namespace

async::Task<std::optional<ObswsSnapshot>> obsws_sample_state(engine::EngineRef engine) {
  auto host = obsws_studio_host(*engine);
  if (!host) co_return std::nullopt;
  auto reading = host->obsws_state();
  auto state = co_await std::move(reading);
  if (!state) co_return std::nullopt;
  // A stream whose every destination has failed doesn't count as on.
  bool all_failed = false;
  // The destinations are looked at only while the stream flag is a real boolean true; otherwise
  // the failure flag can't matter.
  if (const auto stream = state->find("stream"); stream != state->end() && stream->is_boolean() && stream->get<bool>()) {
    all_failed = engine::every_enabled_destination_failed(*engine, engine::golive_config_clone(engine->golive())).has_value();
  }
  auto sample = snapshot_from_state(*state, all_failed);
  auto collections = obsws_library_names(engine, "collections");
  std::tie(sample.current_collection, sample.collections) = co_await std::move(collections);
  auto profiles = obsws_library_names(engine, "profiles");
  std::tie(sample.current_profile, sample.profiles) = co_await std::move(profiles);
  co_return sample;
}

async::Task<void> obsws_event_task(engine::EngineRef engine) {
  auto& hub = engine->obsws();
  std::optional<ObswsSnapshot> previous;
  for (;;) {
    if (hub.identified_sessions() == 0) {
      // Forgetting the old sample makes the first one after a client identifies a mere baseline,
      // so changes from the time without clients aren't announced.
      previous.reset();
      co_await hub.wakeup().wait();
      continue;
    }
    auto sampling = obsws_sample_state(engine);
    auto sample = co_await std::move(sampling);
    // A failed reading keeps the older sample, so the next good one is compared across the gap.
    if (sample) {
      if (previous) {
        for (auto& event : obsws_event_from_engine(*previous, *sample)) hub.publish(std::move(event));
      }
      previous = std::move(sample);
    }
    // A wakeup and a timeout lead to the same next step, so the result is dropped.
    auto waiting = async::with_timeout(hub.wakeup().wait(), kSampleWait);
    (void)co_await std::move(waiting);
    // Lets a burst of changes settle into one sample and keeps repeated wakeups from spinning the
    // loop.
    co_await async::sleep_for(kSettle);
  }
}

}  // namespace corvalith::server
