/*
 * Turns a configured destination into something the pusher can connect to: server, key, optional
 * backup, network choices and retry policy. A custom server's address and key come from the config
 * and the secret store, while a platform's come from an ingest task that several callers may
 * share. The steps build on each other: addresses first, then the enhanced-broadcasting address
 * over them, then parsing, and the retry policy last, since it may have to wait for the Studio's
 * settings. Failures travel up as ready-made sentences in `std::unexpected`.
 */
#include "engine/golive_tasks/reach/push_target.hpp"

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
#include "engine/golive_tasks/loop/connector_ingest.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationKind;


}  // namespace

void share_vertical_keys(const Engine& engine, connector::Connector& connector) {
  const auto config = golive_config_clone(engine.golive());
  std::vector<std::string> keys;
  for (const auto& d : config.destinations) {
    if (d.kind != DestinationKind::Custom || d.canvas != golive::DestinationCanvas::Vertical) continue;
    auto key = engine.secrets().get(std::string(kDestinationKeyPrefix) + d.id);
    // A failed read, a missing key and an empty key are all passed over, so one bad entry doesn't
    // stop the others from being handed on.
    if (key && *key && !(*key)->empty()) keys.push_back(std::move(**key));
  }
  connector.set_name_list(std::move(keys));
}

// The default covers Twitch, but `Custom` would land there too, so callers must sort out custom
// servers first, as `resolve_push_target` does.
core::Platform platform_of(DestinationKind kind) {
  switch (kind) {
    case DestinationKind::Youtube: return core::Platform::Youtube;
    case DestinationKind::Kick: return core::Platform::Kick;
    default: return core::Platform::Twitch;
  }
}

// `preparing` changes only the last two wordings. A refusal with the message "x" reads "refused to
// start the stream: x" after the label when preparing, and just the label, a colon and "x" when
// checking.
std::string describe_platform_error(core::Platform platform, const core::ConnectorError& error, bool preparing) {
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
    return p + (preparing ? " refused to start the stream: " : ": ") + refused->message;
  }
  return (preparing ? "Couldn't prepare " : "Couldn't check ") + p + ": " + core::connector_error_text(error);
}

namespace {

struct Addresses {
  std::string server;
  std::string key;
  std::optional<std::string> backup;
};

// Fails with a sentence for the user when the address or the key is missing; a key that couldn't
// be read counts as missing. A custom server has no backup address.
std::expected<Addresses, std::string> custom_addresses(Engine& engine, const golive::DestinationConfig& d) {
  if (!d.url) return std::unexpected(std::string("This server has no address."));
  auto key = engine.secrets().get(std::string(kDestinationKeyPrefix) + d.id);
  if (!key || !*key) return std::unexpected(std::string("This server's stream key is missing: remove it and add it again."));
  return Addresses{*d.url, std::move(**key), std::nullopt};
}

constexpr std::string_view kStoppedFirst = "The stream stopped before the platform answered.";

// Waits on the shared answer; while the Studio streams, its stop ends the wait too.
async::Task<std::expected<IngestOutcome, std::string>> await_platform(async::WatchReceiver<IngestOutcome> rx,
                                                                      const std::string& label, bool studio_on,
                                                                      SignalCell session) {
  const std::string lost = label + " ran into an unexpected error while preparing the stream. Try again in a moment.";
  // Captures nothing and takes the receiver by value, so the coroutine owns all it needs while it
  // is suspended.
  auto answering = [](async::WatchReceiver<IngestOutcome> rx) -> async::Task<std::expected<IngestOutcome, async::Closed>> {
    auto waiting = wait_ingest_answer(std::move(rx));
    co_return co_await std::move(waiting);
  };
  // Without the Studio, a cell that never fires stands in: only the 30 s apply.
  SignalCell watched = studio_on ? std::move(session) : new_signal_cell();
  // The order matters: index 0 is the stop signal and index 1 the answer, and the code below tells
  // them apart by it. The time limit is put around the whole race.
  auto race = async::first_of(signal_fired(std::move(watched)), answering(std::move(rx)));
  auto limited = async::with_timeout(std::move(race), kPlatformAnswerLimit);
  auto ended = co_await std::move(limited);
  if (!ended) co_return std::unexpected(label + " didn't answer in time. Try again in a moment.");
  if (ended->index() == 0) co_return std::unexpected(std::string(kStoppedFirst));
  auto& answer = std::get<1>(*ended);
  // The task's channel closed without an answer, which is neither a timeout nor a refusal by the
  // platform.
  if (!answer) co_return std::unexpected(lost);
  co_return std::move(*answer);
}

// Asks the platform through a shared ingest task and gives back its server, key and extra address.
// Needs a connected account, and while the Studio streams it gives up as soon as the session
// stops.
async::Task<std::expected<Addresses, std::string>> platform_addresses(EngineRef engine, golive::DestinationConfig d) {
  GoLiveState& state = engine->golive();
  const core::Platform platform = platform_of(d.kind);
  const std::string label(core::platform_label(platform));
  auto connector = engine->connectors().connector_for(platform);
  if (!connector) co_return std::unexpected("Connect " + label + " in Settings, Accounts first.");
  const bool studio_on = state.studio_outputs_on.load();
  // Taken before the task is looked up and later handed to `await_platform`, so a stop anywhere in
  // between is still noticed on the same cell.
  SignalCell session = current_session_cell(state);
  if (studio_on && session.get()) co_return std::unexpected(std::string(kStoppedFirst));
  // A task already asking for this connector is joined as it is: its keys were given when it began.
  auto rx = find_ingest_task(state, platform, d.canvas, connector);
  if (!rx) {
    // The keys have to be with the connector before `join_ingest_task`, because a task reads them
    // when it begins.
    share_vertical_keys(*engine, *connector);
    rx = join_ingest_task(engine, platform, d.canvas, connector);
  }
  auto waiting = await_platform(std::move(*rx), label, studio_on, std::move(session));
  auto answer = co_await std::move(waiting);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  if (const auto* failed = std::get_if<ingest_outcome::Failed>(&*answer)) {
    co_return std::unexpected(describe_platform_error(platform, failed->error, true));
  }
  const auto* ready = std::get_if<ingest_outcome::Ready>(&*answer);
  if (!ready) co_return std::unexpected(label + " ran into an unexpected error while preparing the stream. Try again in a moment.");
  Addresses out{ready->info.server, ready->info.key, ready->info.extra};
  const auto config = golive_config_clone(state);
  auto per = config.advanced.per.find(d.id);
  // Kept in step with the latest answer: an answer without a note removes the old one, and a
  // failed ask never gets here, so it leaves the notes alone.
  state.key_notes.update([&](auto& notes) {
    if (ready->info.key_note) {
      notes.insert_or_assign(d.id, *ready->info.key_note);
    } else {
      notes.erase(d.id);
    }
  });
  // The destination's own server replaces the platform's, but the platform's key stays. The backup
  // goes, since it belongs to the server that was replaced.
  if (per != config.advanced.per.end() && per->second.server) {
    out.server = *per->second.server;
    out.backup.reset();
  }
  co_return out;
}

// Twitch's enhanced broadcasting answers one address with the key as its last part.
bool take_enhanced_address(const GoLiveState& state, const golive::DestinationConfig& d, Addresses& addresses) {
  // On every false return `addresses` is untouched, so the caller goes on with the ordinary ones.
  if (d.kind != DestinationKind::Twitch || !d.enhanced || d.canvas != golive::DestinationCanvas::Main) return false;
  const auto eb = state.twitch_eb_config.get();
  if (!eb) return false;
  // Splits at the last slash: "a/b/key" gives the server "a/b" and the key "key".
  const auto slash = eb->url.rfind('/');
  if (slash == std::string::npos) return false;
  addresses.server = eb->url.substr(0, slash);
  addresses.key = eb->url.substr(slash + 1);
  return true;
}

void apply_network(golive::RtmpTarget& target, const golive::Advanced& advanced) {
  // A bind address of nothing but blanks counts as not set.
  if (advanced.bind && advanced.bind->find_first_not_of(" \t\r\n") != std::string::npos) target.bind = advanced.bind;
  target.family = advanced.ip_family == golive::IpFamily::V4 ? 1 : advanced.ip_family == golive::IpFamily::V6 ? 2 : 0;
}

}  // namespace

// A destination without an entry gets the defaults of `RetryChoice`. The 6 tries hold only without
// a Studio, because `with_studio_reconnect` replaces them.
RetryChoice destination_retry_policy(const golive::Advanced& advanced, const std::string& id) {
  auto per = advanced.per.find(id);
  if (per == advanced.per.end()) return {};
  return {per->second.first_retry_s, per->second.max_retry_s, 6};
}

RetryChoice with_studio_reconnect(RetryChoice choice, const golive::Advanced& advanced, const std::string& id,
                                  const studio::HostResult<studio::StudioSettings>& settings) {
  // With reconnecting off or the settings unread, the destination's own waits are dropped too:
  // first wait 1 s, longest 30 s, and the largest count there is as tries.
  if (!settings || !settings->reconnect) return {1, 30, std::numeric_limits<std::uint32_t>::max()};
  choice.tries = settings->reconnect_tries;
  const auto per = advanced.per.find(id);
  // A first wait of 1 s counts as not set by the user. If the Studio waits 4 s, a destination with
  // 5 keeps 5 and one with 1 gets 4; a Studio wait of 0 becomes 1.
  if (per == advanced.per.end() || per->second.first_retry_s == 1) {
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
  // Comes after the platform was asked, so an enhanced destination also needs that ask to succeed
  // before its address is replaced.
  const bool enhanced = take_enhanced_address(engine->golive(), d, *addresses);

  auto main = golive::parse_rtmp_server_url(addresses->server);
  if (!main) co_return std::unexpected(std::string(golive::rtmp_url_error_text(main.error())));
  const auto config = golive_config_clone(engine->golive());
  apply_network(*main, config.advanced);
  golive::PushDestination out{.id = d.id, .main = std::move(*main), .stream_key = std::move(addresses->key)};
  if (addresses->backup) {
    // A backup that can't be parsed is left out and the push goes ahead without it; only a bad
    // main address ends the call.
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
  // The longest wait is never below the first: if the Studio waits 45 s and the destination's
  // limit is 30, both become 45.
  out.max_retry = std::chrono::seconds(std::max(retry.max_wait_s, retry.first_wait_s));
  out.max_attempts = retry.tries;
  // An enhanced-broadcasting ingest takes every quality the Studio encodes for it.
  out.extra_audio_tracks = enhanced;
  out.extra_video_tracks = enhanced;
  co_return out;
}

}  // namespace corvalith::engine
