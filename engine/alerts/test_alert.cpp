/*
 * Builds a sample event of the asked kind, stamped with the engine's current time, and pushes it
 * onto the engine's event queue. The caller gets the result of that push, or an "invalid" error
 * when no sample exists.
 */
#include "engine/alerts/test_alert.hpp"

#include <fmt/format.h>

#include "core/alerts/playing/test_events.hpp"
#include "engine/clock.hpp"
#include "engine/events/event_queue.hpp"

namespace corvalith::engine {

async::Task<EngineResult<void>> send_test_alert(EngineRef engine, std::string kind,
                                                std::optional<core::Platform> platform) {
  const std::int64_t now = engine->clock().now_unix_ms();
  std::optional<core::Event> sample;
  if (platform) {
    sample = core::make_test_event(kind, *platform, now);
  } else {
    for (const auto p : {core::Platform::Twitch, core::Platform::Youtube, core::Platform::Kick}) {
      // The assignment is the test: a platform without a sample leaves `sample` empty and the loop
      // goes on.
      if ((sample = core::make_test_event(kind, p, now))) break;
    }
  }
  if (!sample) co_return std::unexpected(EngineError::invalid(fmt::format("There's no test for \"{}\" on that platform.", kind)));
  co_return co_await push_engine_event(*engine, std::move(*sample));
}

}  // namespace corvalith::engine
