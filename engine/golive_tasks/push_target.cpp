/*
 * Builds the complete push destination for one configured entry: addresses and key first, then
 * network choices, then retry timing. A custom server is read from the configuration and the
 * secret store, while a platform is asked through its connector under a time limit; both give the
 * same `Addresses`, so the rest of `resolve_push_target` treats them alike. Failures come back as
 * sentences for the user. The configuration is copied again after waiting, so advanced settings
 * are those in force when the answer arrived.
 */
#include "engine/golive_tasks/push_target.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "connector/connector.hpp"
#include "core/model/platform.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/connector_ingest.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationKind;


}  // namespace

// Gathers the keys of the custom vertical destinations, disabled ones included, and hands over the
// whole list even when it is empty, so keys of removed destinations don't linger in what is
// passed. Unreadable, missing and empty keys are left out.
void share_vertical_keys(Engine& engine, connector::Connector& connector) {
  const auto config = golive_config_clone(engine.golive());
  std::vector<std::string> keys;
  for (const auto& d : config.destinations) {
    if (d.kind != DestinationKind::Custom || d.canvas != golive::DestinationCanvas::Vertical) continue;
    auto key = engine.secrets().get(std::string(kDestinationKeyPrefix) + d.id);
    if (key && *key && !(*key)->empty()) keys.push_back(std::move(**key));
  }
  connector.set_name_list(std::move(keys));
}

// `Custom` has no platform and would fall through to Twitch here, so callers have to rule it out
// first.
core::Platform platform_of(DestinationKind kind) {
  switch (kind) {
    case DestinationKind::Youtube: return core::Platform::Youtube;
    case DestinationKind::Kick: return core::Platform::Kick;
    default: return core::Platform::Twitch;
  }
}

std::string describe_platform_error(core::Platform platform, const core::ConnectorError& error) {
  const std::string p(core::platform_label(platform));
  if (std::holds_alternative<core::ConnectorError::RateLimited>(error)) {
    return p + " is temporarily rate-limited; try again shortly.";
  }
  if (std::holds_alternative<core::ConnectorError::SignInNeeded>(error)) {
    return p + " needs you to sign in again in Settings, Accounts.";
  }
  if (std::holds_alternative<core::ConnectorError::MissingPermission>(error)) {
    return p + " needs one more permission: reconnect it in Settings, Accounts.";
  }
  if (const auto* refused = std::get_if<core::ConnectorError::Refused>(&error)) {
    return p + " refused to start the stream: " + refused->message;
  }
  // Errors without a sentence of their own above end up here with the connector's text.
  return "Couldn't prepare " + p + ": " + core::connector_error_text(error);
}

namespace {

// The common result of both kinds of destination; `backup` can be filled for a platform only.
struct Addresses {
  std::string server;
  std::string key;
  std::optional<std::string> backup;
};

std::expected<Addresses, std::string> custom_addresses(Engine& engine, const golive::DestinationConfig& d) {
  if (!d.url) return std::unexpected(std::string("This server has no address."));
  auto key = engine.secrets().get(std::string(kDestinationKeyPrefix) + d.id);
  // A secret store that can't be read and a key that isn't there give the same sentence. A stored
  // but empty key passes.
  if (!key || !*key) return std::unexpected(std::string("This server's stream key is missing: remove it and add it again."));
  return Addresses{*d.url, std::move(**key), std::nullopt};
}

// Takes the destination by value because the coroutine reads it again after waiting, when the
// caller's copy may be gone.
async::Task<std::expected<Addresses, std::string>> platform_addresses(EngineRef engine, golive::DestinationConfig d) {
  const core::Platform platform = platform_of(d.kind);
  const std::string label(core::platform_label(platform));
  auto connector = engine->connectors().connector_for(platform);
  if (!connector) co_return std::unexpected("Connect " + label + " in Settings, Accounts first.");
  // Comes before the ingest is asked for, so the connector has the current vertical keys when it
  // prepares its answer.
  share_vertical_keys(*engine, *connector);
  auto rx = join_ingest_task(engine, platform, d.canvas, connector);
  auto waiting = async::with_timeout(wait_ingest_answer(std::move(rx)), kPlatformAnswerLimit);
  auto answer = co_await std::move(waiting);
  // The answer is wrapped twice: no outer value means the time ran out, an empty inner one means
  // the task ended without an outcome. Both have to be checked before the variant inside can be
  // read.
  if (!answer) co_return std::unexpected(label + " didn't answer in time. Try again in a moment.");
  const std::string lost = label + " ran into an unexpected error while preparing the stream. Try again in a moment.";
  if (!*answer) co_return std::unexpected(lost);
  if (const auto* failed = std::get_if<ingest_outcome::Failed>(&**answer)) {
    co_return std::unexpected(describe_platform_error(platform, failed->error));
  }
  const auto* ready = std::get_if<ingest_outcome::Ready>(&**answer);
  if (!ready) co_return std::unexpected(lost);
  Addresses out{ready->info.server, ready->info.key, ready->info.extra};
  const auto config = golive_config_clone(engine->golive());
  auto per = config.advanced.per.find(d.id);
  // The user's server replaces the platform's address but keeps the platform's key. The backup
  // address is dropped with it, as it belongs to the server that was replaced.
  if (per != config.advanced.per.end() && per->second.server) {
    out.server = *per->second.server;
    out.backup.reset();
  }
  co_return out;
}

void apply_network(golive::RtmpTarget& target, const golive::Advanced& advanced) {
  // A blank address counts as not set, so a field holding spaces doesn't become a bind address.
  if (advanced.bind && advanced.bind->find_first_not_of(" \t\r\n") != std::string::npos) target.bind = advanced.bind;
  target.family = advanced.ip_family == golive::IpFamily::V4 ? 1 : advanced.ip_family == golive::IpFamily::V6 ? 2 : 0;
}

}  // namespace

// Without an entry of its own, a destination gets the defaults of `RetryChoice`. With one, its two
// waits apply and the number of tries is fixed at 6.
RetryChoice destination_retry_policy(const golive::Advanced& advanced, const std::string& id) {
  auto per = advanced.per.find(id);
  if (per == advanced.per.end()) return {};
  return {per->second.first_retry_s, per->second.max_retry_s, 6};
}

RetryChoice with_studio_reconnect(RetryChoice choice, const golive::Advanced& advanced, const std::string& id,
                                  const studio::HostResult<studio::StudioSettings>& settings) {
  if (!settings || !settings->reconnect) return {1, 30, std::numeric_limits<std::uint32_t>::max()};
  choice.tries = settings->reconnect_tries;
  const auto per = advanced.per.find(id);
  // A first wait of 1 s is treated like no choice, so the Studio's interval applies. With the
  // Studio at 10 s, an entry of 1 becomes 10 while an entry of 5 stays 5; the number of tries
  // comes from the Studio either way.
  if (per == advanced.per.end() || per->second.first_retry_s == 1) {
    // The floor of 1 keeps an interval of 0 from retrying without a pause.
    choice.first_wait_s = std::max<std::uint32_t>(settings->reconnect_every_s, 1);
  }
  return choice;
}

async::Task<std::expected<golive::PushDestination, std::string>> resolve_push_target(EngineRef engine,
                                                                                    golive::DestinationConfig d) {
  std::expected<Addresses, std::string> addresses;
  if (d.kind == DestinationKind::Custom) {
    addresses = custom_addresses(*engine, d);
  } else {
    auto ask = platform_addresses(engine, d);
    addresses = co_await std::move(ask);
  }
  if (!addresses) co_return std::unexpected(std::move(addresses.error()));

  // The main address has to parse, whether it came from the platform or the user, or there is
  // nothing to push to.
  auto main = golive::parse_rtmp_server_url(addresses->server);
  if (!main) co_return std::unexpected(std::string(golive::rtmp_url_error_text(main.error())));
  const auto config = golive_config_clone(engine->golive());
  apply_network(*main, config.advanced);
  golive::PushDestination out{.id = d.id, .main = std::move(*main), .stream_key = std::move(addresses->key)};
  if (addresses->backup) {
    // A backup address that doesn't parse is left out without an error, because the main one is
    // enough to go live.
    if (auto backup = golive::parse_rtmp_server_url(*addresses->backup)) {
      apply_network(*backup, config.advanced);
      out.backup = std::move(*backup);
    }
  }
  RetryChoice retry = destination_retry_policy(config.advanced, d.id);
  // Without a Studio (no desktop), the destination's own policy stands.
  if (auto host = studio_host_or_unavailable(*engine)) {
    auto reading = (*host)->settings();
    const auto settings = co_await std::move(reading);
    retry = with_studio_reconnect(retry, config.advanced, d.id, settings);
  }
  out.first_retry = std::chrono::seconds(std::max<std::uint32_t>(retry.first_wait_s, 1));
  // The longest wait may not be below the first. If the Studio raised the first wait to 40 s and
  // the limit is 30 s, both become 40 s.
  out.max_retry = std::chrono::seconds(std::max(retry.max_wait_s, retry.first_wait_s));
  out.max_attempts = retry.tries;
  out.extra_audio_tracks = false;
  out.extra_video_tracks = false;
  co_return out;
}

}  // namespace corvalith::engine
