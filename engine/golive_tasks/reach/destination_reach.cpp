/*
 * Finds the address a saved destination would use and hands it to `test_reach`. A custom server
 * goes there directly with its stored key, while a platform's address is asked from its connector,
 * parsed and written back as text. A platform that can't be resolved still gives a report, with
 * the sentence as its failure; an unknown id is an error instead. `preflight_destination_check`
 * puts its time limit around all of this, the connector's answer included.
 */
#include "engine/golive_tasks/reach/destination_reach.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/reach/push_target.hpp"
#include "golive/reach/reach.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

namespace {

std::expected<golive::RtmpTarget, std::string> checked_server(std::string_view url) {
  auto target = golive::parse_rtmp_server_url(url);
  if (!target) return std::unexpected(std::string(golive::rtmp_url_error_text(target.error())));
  return std::move(*target);
}

}  // namespace

async::Task<std::expected<golive::RtmpTarget, std::string>> resolve_platform_target(const Engine& engine,
                                                                                   golive::DestinationConfig d) {
  const core::Platform platform = platform_of(d.kind);
  auto connector = engine.connectors().connector_for(platform);
  if (!connector) {
    co_return std::unexpected("Connect " + std::string(core::platform_label(platform)) +
                              " in Settings, Accounts first.");
  }
  // Done before the connector is asked, so it has the current vertical keys whichever picture is
  // tested.
  share_vertical_keys(engine, *connector);
  auto asking = d.canvas == golive::DestinationCanvas::Vertical ? connector->vertical_ingest_url()
                                                                : connector->ingest_url();
  auto answer = co_await std::move(asking);
  // Copied after the wait, so a server the user changed meanwhile is the one that gets tested.
  const auto config = golive_config_clone(engine.golive());
  if (!answer) co_return std::unexpected(describe_platform_error(platform, answer.error(), false));
  auto per = config.advanced.per.find(d.id);
  if (per != config.advanced.per.end() && per->second.server) co_return checked_server(*per->second.server);
  co_return checked_server(*answer);
}

std::string rtmp_address_text(const golive::RtmpTarget& target) {
  const bool v6 = target.host.find(':') != std::string::npos;
  return fmt::format("{}://{}{}{}:{}/{}", target.tls ? "rtmps" : "rtmp", v6 ? "[" : "", target.host, v6 ? "]" : "",
                     target.port, target.path);
}

async::Task<EngineResult<golive::ReachReport>> test_destination(const Engine& engine, std::string id) {
  // `found` points into this copy, which lives in the coroutine's frame and so stays valid across
  // the waits below.
  const auto config = golive_config_clone(engine.golive());
  const auto found = std::ranges::find(config.destinations, id, &golive::DestinationConfig::id);
  if (found == config.destinations.end()) co_return std::unexpected(EngineError::not_found("destination"));
  if (found->kind == golive::DestinationKind::Custom) {
    // A key that can't be read is tested as none: the server's answer says the rest.
    auto key = engine.secrets().get(destination_key_entry(id));
    std::string secret = key && *key ? std::move(**key) : std::string();
    // The address goes over unparsed, and a missing one as empty text, so `test_reach` is what
    // judges it.
    auto testing = golive::test_reach(found->url.value_or(""), std::move(secret));
    co_return co_await std::move(testing);
  }
  auto resolving = resolve_platform_target(engine, *found);
  auto target = co_await std::move(resolving);
  if (!target) co_return golive::reach_failure(std::move(target.error()));
  // The platform's stream key never leaves for a test.
  auto testing = golive::test_reach(rtmp_address_text(*target), std::string());
  co_return co_await std::move(testing);
}

async::Task<PreflightCheck> preflight_destination_check(const Engine& engine, std::string id) {
  auto limited = async::with_timeout(test_destination(engine, id), kPreflightCheckLimit);
  auto ended = co_await std::move(limited);
  // Starts out as timed out and is overwritten once the test has ended. The id can be moved here
  // because the test was given its own copy.
  PreflightCheck out{.id = std::move(id), .outcome = preflight_outcome::TimedOut{}};
  if (!ended) co_return out;
  if (*ended) {
    out.outcome = std::move(**ended);
  } else {
    out.outcome = std::move(ended->error());
  }
  co_return out;
}

}  // namespace corvalith::engine
