// Whether a saved destination could be reached now, without going live: the
// address it would stream to, handed to the reach test. A custom server is
// tried with its own address and key; a platform at the ingest its connector
// names (or the user's server in its place), never with the platform's key.
//
//   auto outcome = co_await preflight_destination_check(engine, "twitch");  // 8 s at most
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <variant>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "golive/golive_config.hpp"
#include "golive/reach/reach_report.hpp"
#include "golive/rtmp/rtmp_target.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::seconds kPreflightCheckLimit{8};

// The RTMP server of a Twitch, YouTube or Kick destination, checked; or the
// sentence why there is none. The connector is asked even when the user set a
// server: a platform that refuses refuses whatever server it would go to.
[[nodiscard]] async::Task<std::expected<golive::RtmpTarget, std::string>> resolve_platform_target(
    const Engine& engine, golive::DestinationConfig d);

// The address with its port always written out.
[[nodiscard]] std::string rtmp_address_text(const golive::RtmpTarget& target);

// The first destination of the id, tested for as long as that takes.
[[nodiscard]] async::Task<EngineResult<golive::ReachReport>> test_destination(const Engine& engine, std::string id);

namespace preflight_outcome {
struct TimedOut {};
}  // namespace preflight_outcome
struct PreflightCheck {
  std::string id;
  std::variant<golive::ReachReport, EngineError, preflight_outcome::TimedOut> outcome;
};

// The test under 8 s; a test still running then is dropped where it stands.
[[nodiscard]] async::Task<PreflightCheck> preflight_destination_check(const Engine& engine, std::string id);

}  // namespace corvalith::engine
