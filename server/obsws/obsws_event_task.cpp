#include "server/obsws/obsws_event_task.hpp"

#include <chrono>
#include <utility>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "engine/obsws/obsws_hub.hpp"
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
  // The go-live destinations' failures are not known here yet: a running
  // stream counts as on.
  co_return snapshot_from_state(*state, false);
}

async::Task<void> obsws_event_task(engine::EngineRef engine) {
  auto& hub = engine->obsws();
  std::optional<ObswsSnapshot> previous;
  for (;;) {
    if (hub.identified_sessions() == 0) {
      previous.reset();
      co_await hub.wakeup().wait();
      continue;
    }
    auto sampling = obsws_sample_state(engine);
    auto sample = co_await std::move(sampling);
    if (sample) {
      if (previous) {
        for (auto& event : obsws_event_from_engine(*previous, *sample)) hub.publish(std::move(event));
      }
      previous = std::move(sample);
    }
    auto waiting = async::with_timeout(hub.wakeup().wait(), kSampleWait);
    (void)co_await std::move(waiting);
    co_await async::sleep_for(kSettle);
  }
}

}  // namespace corvalith::server
