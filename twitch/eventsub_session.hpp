// The EventSub session of one Twitch account: one WebSocket to Twitch's
// EventSub endpoint, the channel's seventeen subscriptions made over Helix on
// every new connection, each notification turned into an `Event` on the
// engine's event queue, the connector's state reported as events, Twitch's
// reconnect handover followed without losing what arrives meanwhile, a
// growing pause after a loss, and the follows that came while away read back.
// The session sends nothing on the socket; it only reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/queue.hpp"
#include "base/async/task.hpp"
#include "connector/websocket/websocket_client.hpp"
#include "core/model/event.hpp"
#include "twitch/helix.hpp"
#include "twitch/twitch_error.hpp"

namespace corvalith::twitch {

using EventSender = async::QueueSender<core::Event>;

enum class TopicCondition : std::uint8_t { Broadcaster, BroadcasterAndUser, BroadcasterAndModerator, ToBroadcaster };

struct EventSubTopic {
  std::string_view kind;
  std::string_view version;
  TopicCondition condition;
  bool optional;
};

// The seventeen subscriptions, in the order they are made.
[[nodiscard]] const std::vector<EventSubTopic>& eventsub_topics();

struct EventSubSession {
  std::unique_ptr<connector::ws::WebSocketClient> socket;
  std::string session_id;
  std::uint32_t keepalive_s = 10;  // 1 .. 600
};

struct EventSubOptions {
  std::chrono::milliseconds open_timeout{10'000};
  std::chrono::milliseconds welcome_timeout{10'000};
  std::string ca_bundle;  // tests: the authority of the fake
  std::string emote_host;  // empty: Twitch's
  // The pause before reconnect attempt n (1, 2, 4 ... 60 s and a jitter by default).
  std::function<std::chrono::milliseconds(std::uint32_t attempt)> reconnect_delay;
  // How long the old connection is still read after a handover's new one is ready.
  std::chrono::milliseconds handover_drain{2'000};
};

// 2^min(attempt - 1, 6) s, at most 60 s, plus (Unix ms mod 500) ms.
[[nodiscard]] std::chrono::milliseconds reconnect_delay(std::uint32_t attempt, std::int64_t now_ms);

// The frame deadline for a keepalive of k seconds: k + min(k, 5) s.
[[nodiscard]] std::chrono::seconds keepalive_deadline(std::uint32_t keepalive_s);

[[nodiscard]] async::Task<std::expected<EventSubSession, TwitchError>> connect_eventsub(std::string address,
                                                                                      const EventSubOptions& options);

// A connector event of Twitch carrying the state; a closed queue is ignored.
async::Task<void> send_connector_status(core::ConnectorStatus status, EventSender& events);

// Runs until the account must sign in again or the engine's queue is closed.
async::Task<void> run_eventsub_session(std::string user_id, std::string eventsub_url, Helix helix, EventSender events,
                                       EventSubOptions options = {});

}  // namespace corvalith::twitch
