/*
 * Keeps one Twitch account's EventSub stream running and turns its notifications into events on an
 * EventSender. Session::run loops over connections: connect_eventsub opens the socket and awaits
 * the welcome, subscribe_pass requests the topics for that session id, message_loop reads until
 * the connection ends, and reconnect_step waits before the next round. When Twitch asks for a
 * move, handover reads the old connection while the new one opens, then swaps them. The attempt
 * count, outage start and recent ids live in Session because they must outlast a connection. The
 * loop ends when a new sign-in is needed or the event queue is closed.
 */
#include "twitch/eventsub_session.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>
#include <variant>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/text/unicode.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"
#include "twitch/answer_readers.hpp"
#include "twitch/notifications.hpp"

namespace corvalith::twitch {

namespace {

constexpr base::LogTarget kLog{"corvalith_twitch::eventsub"};
using connector::ws::WsFrame;
using Clock = std::chrono::steady_clock;
// A frame of the old connection, or the opening of the new one, during a handover.
using HandoverItem = std::variant<WsFrame, std::expected<EventSubSession, TwitchError>>;

// Why one connection's life ended.
struct Lost {
  // Goes into the log line of reconnect_step; the status event carries only the attempt number.
  std::string reason;
};
// Ends the run for good, whereas Lost leads to another attempt.
struct SignInNeeded {};
using SessionEnd = std::variant<Lost, SignInNeeded>;

// Notification ids delivered lately: Twitch may send one notification on both
// the old and the new connection of a handover, or again after a reconnect.
class RecentIds {
 public:
  static constexpr std::size_t kKept = 4096;
  // True when the id is new (an empty id always counts as new).
  bool insert(const std::string& id) {
    // Without this, the first message lacking an id would make each later one look like a repeat.
    if (id.empty()) return true;
    // The set answers the lookup and the deque remembers the age. A repeated id keeps its old
    // place, so it is forgotten by its first arrival.
    if (!set_.insert(id).second) return false;
    order_.push_back(id);
    if (order_.size() > kKept) {
      // front() refers into the deque, so the set entry has to go before pop_front. The 4097th id
      // pushes out the first, and both containers keep the same 4096.
      set_.erase(order_.front());
      order_.pop_front();
    }
    return true;
  }

 private:
  std::unordered_set<std::string> set_;
  std::deque<std::string> order_;
};

// The same user id fills both roles, since the account watches its own channel as broadcaster and
// as user or moderator. With to_broadcaster_user_id a raid topic covers raids arriving at the
// channel, not those it starts.
json::Value condition_object(TopicCondition c, const std::string& user_id) {
  json::Value o = json::Value::object();
  switch (c) {
    case TopicCondition::Broadcaster: o["broadcaster_user_id"] = user_id; break;
    case TopicCondition::BroadcasterAndUser:
      o["broadcaster_user_id"] = user_id;
      o["user_id"] = user_id;
      break;
    case TopicCondition::BroadcasterAndModerator:
      o["broadcaster_user_id"] = user_id;
      o["moderator_user_id"] = user_id;
      break;
    case TopicCondition::ToBroadcaster: o["to_broadcaster_user_id"] = user_id; break;
  }
  return o;
}

// Only a dead sign-in stops the session. Other errors, such as a timeout, become Lost and are
// tried again.
SessionEnd end_for(const TwitchError& e) {
  if (std::holds_alternative<TwitchError::SignInAgain>(e)) return SignInNeeded{};
  return Lost{to_text(e)};
}

std::string message_type(const json::Value& message) {
  // A message without a type gives an empty string, which matches none of the types compared
  // against and is passed over.
  return connector::text_at(message, "/metadata/message_type").value_or("");
}

// Runs as one coroutine that owns its state, so the fields need no lock. The two tasks a handover
// starts are static and touch none of the fields.
class Session {
 public:
  Session(std::string user_id, Helix helix, EventSender events, EventSubOptions options)
      : user_id_(std::move(user_id)), helix_(std::move(helix)), events_(std::move(events)), options_(std::move(options)) {
    if (options_.emote_host.empty()) options_.emote_host = std::string(kEmoteHost);
  }

  async::Task<void> run(std::string eventsub_url) {
    // Each reconnect starts from this address. The URL Twitch gives for a handover is used for
    // that one handover only.
    const std::string address = with_keepalive_param(std::move(eventsub_url));
    for (;;) {
      // Taken before the connection opens, so the 60 seconds checked in reconnect_step include
      // opening and subscribing.
      connect_started_ = Clock::now();
      SessionEnd end = co_await one_connection(address);
      if (std::holds_alternative<SignInNeeded>(end)) {
        auto call_1 = send_connector_status(core::ConnectorStatus::SignInNeeded{}, events_);
        co_await std::move(call_1);
        co_return;
      }
      // A closed queue also arrives as Lost, from message_loop. Without this check the session
      // would keep reconnecting with nobody to receive its events.
      if (!events_.is_open()) co_return;
      co_await reconnect_step(std::get<Lost>(end).reason);
    }
  }

 private:
  // The order matters: subscriptions need the session id from the welcome, and the missed follows
  // are read only after subscribing, so a follow made in between is not lost.
  async::Task<SessionEnd> one_connection(const std::string& address) {
    auto opened = co_await connect_eventsub(address, options_);
    if (!opened) co_return end_for(opened.error());
    EventSubSession session = std::move(*opened);
    auto subscribed = co_await subscribe_pass(session);
    if (subscribed) co_return std::move(*subscribed);
    // Empty on the first connection, which has no gap to fill.
    if (outage_since_) co_await follow_backfill();
    co_return co_await message_loop(session);
  }

  // None when the pass finished; an end when a hard error stopped it.
  async::Task<std::optional<SessionEnd>> subscribe_pass(const EventSubSession& session) {
    std::vector<std::string> refused;
    // Subscriptions belong to one websocket session, so each fresh connection goes through the
    // whole list, one request at a time. A refusal or missing scope costs one topic; another kind
    // of error gives up the connection.
    for (const auto& topic : eventsub_topics()) {
      json::Value body = json::Value::object();
      body["type"] = std::string(topic.kind);
      body["version"] = std::string(topic.version);
      body["condition"] = condition_object(topic.condition, user_id_);
      body["transport"] = json::Value{{"method", "websocket"}, {"session_id", session.session_id}};
      auto call = send_helix_request(helix_, "POST", "/eventsub/subscriptions", {}, std::move(body));
      auto answer = co_await std::move(call);
      if (answer) continue;
      const TwitchError& e = answer.error();
      if (const auto* r = std::get_if<TwitchError::Refused>(&e)) {
        // The topic is already in place, so this counts as success. The text is lowercased first
        // because the match must not depend on Twitch's capitals.
        if (base::to_lower(r->text).find("already exists") != std::string::npos) continue;
        if (topic.optional) {
          base::log_debug(kLog, "optional subscription refused kind={} m={}", topic.kind, r->text);
        } else {
          base::log_warn(kLog, "subscription refused kind={} m={}", topic.kind, r->text);
        }
        continue;
      }
      if (const auto* m = std::get_if<TwitchError::MissingScope>(&e)) {
        if (topic.optional) {
          base::log_debug(kLog, "skipping optional EventSub topic without scope kind={} m={}", topic.kind, m->text);
        } else {
          // Despite its name, the list holds only required topics that lack a scope, as kinds like
          // channel.follow. Topics Twitch refused outright are just logged.
          refused.emplace_back(topic.kind);
        }
        continue;
      }
      co_return end_for(e);
    }
    if (!refused.empty()) {
      auto call_2 = send_connector_status(core::ConnectorStatus::ScopesMissing{std::move(refused)}, events_);
      co_await std::move(call_2);
    }
    // Sent even when some topics are missing, and after ScopesMissing, so Connected is the last
    // status of the pass.
    auto call_3 = send_connector_status(core::ConnectorStatus::Connected{}, events_);
    co_await std::move(call_3);
    co_return std::nullopt;
  }

  async::Task<void> follow_backfill() {
    const std::int64_t since = *outage_since_;
    // Cleared before the request, so a read that fails is not repeated on the next connection and
    // a later outage records its own start.
    outage_since_.reset();
    auto call = send_helix_request(helix_, "GET", "/channels/followers", {{"broadcaster_id", user_id_}, {"first", "100"}},
                                   std::nullopt);
    auto answer = co_await std::move(call);
    if (!answer) {
      base::log_warn(kLog, "the follows from while Twitch was away couldn't be read error={}", to_text(answer.error()));
      co_return;
    }
    std::vector<json::Value> rows;
    if (const auto* data = connector::find_at(*answer, "/data"); data && data->is_array()) rows.assign(data->begin(), data->end());
    for (auto& event : collect_backfill_events(rows, since, base::now_unix_ms())) {
      auto sent = co_await events_.send(std::move(event));
      if (!sent) co_return;
    }
  }

  // False when the engine's queue is closed.
  async::Task<bool> notification(const json::Value& message) {
    const std::string id = connector::text_at(message, "/metadata/message_id").value_or("");
    // The id is recorded before delivery, and a repeat returns true because false would tell the
    // caller that the queue is closed.
    if (!recent_.insert(id)) co_return true;  // delivered already
    co_return co_await deliver(message, id);
  }

  async::Task<bool> deliver(const json::Value& message, const std::string& id) {
    const auto* event = connector::find_at(message, "/payload/event");
    // There is nothing to build an event from, but the connection is fine, so this must not return
    // false.
    if (event == nullptr) co_return true;
    const std::string type = connector::text_at(message, "/metadata/subscription_type").value_or("");
    auto built = event_from_notification(type, id, *event, base::now_unix_ms(), options_.emote_host);
    auto sent = co_await events_.send(std::move(built));
    co_return sent.has_value();
  }

  // Takes the session by reference because a handover replaces it in place; the next pass then
  // reads the new socket. Text that doesn't parse and types without a branch, such as keepalives,
  // are skipped.
  async::Task<SessionEnd> message_loop(EventSubSession& session) {
    for (;;) {
      // The socket keeps the keepalive deadline (set at the welcome): a timer
      // raced against every read would cost more than the notification.
      auto read = session.socket->read();
      auto got = co_await std::move(read);
      // The limit was set from the welcome's keepalive time. Silence beyond it means the
      // connection is dead even if the socket never reported an error.
      if (!got && got.error().kind == connector::ws::WsError::Kind::TimedOut) {
        co_return Lost{"no keepalive from EventSub (sleep or network change?)"};
      }
      if (!got) co_return Lost{got.error().text};
      const WsFrame& frame = *got;
      if (frame.kind == WsFrame::Kind::Ended) co_return Lost{"EventSub closed the connection"};
      if (frame.kind == WsFrame::Kind::Close) {
        co_return Lost{"EventSub closed: " + (frame.close_code ? std::to_string(*frame.close_code) : std::string())};
      }
      if (frame.kind != WsFrame::Kind::Text) continue;
      auto message = json::parse_value(frame.data);
      if (!message) continue;
      const std::string type = message_type(*message);
      if (type == "notification") {
        if (!co_await notification(*message)) co_return Lost{"the engine stopped"};
      } else if (type == "session_reconnect") {
        auto end = co_await handover(session, *message);
        // None means the new connection has taken over, so the loop goes on without reconnect_step
        // or a new subscription pass.
        if (end) co_return std::move(*end);
      } else if (type == "revocation") {
        const std::string kind = connector::text_at(*message, "/payload/subscription/type").value_or("?");
        const std::string status = connector::text_at(*message, "/payload/subscription/status").value_or("?");
        base::log_warn(kLog, "Twitch revoked a subscription kind={} reason={}", kind, status);
        // With the authorization gone, reconnecting would only be refused again. For other reasons
        // a new connection requests the topics afresh.
        if (status == "authorization_revoked") co_return SignInNeeded{};
        co_return Lost{"Twitch revoked " + kind + " (" + status + ")"};
      }
    }
  }

  // Reads the old connection while the new one opens, and drains it once the
  // new one stands (Twitch closes it then): nothing sent on the old connection
  // is lost. None once the new connection has taken over.
  async::Task<std::optional<SessionEnd>> handover(EventSubSession& session, const json::Value& message) {
    auto url = connector::text_at(message, "/payload/session/reconnect_url");
    if (!url) co_return SessionEnd{Lost{"reconnect without a URL"}};
    const auto executor = co_await async::asio::this_coro::executor;
    // The old socket's frames and the new connection's opening share one queue:
    // racing two receivers would drop whichever value lost the race.
    auto [tx, rx] = async::bounded_queue<HandoverItem>(64);
    // tx is copied here and moved into the pump below, so the two spawns can't trade places. No
    // sender stays in this function, which lets the queue end once both tasks are done.
    async::spawn(executor, "EventSub handover", open_into(std::move(*url), options_, tx));
    // The old socket is read by a task of its own, so waiting for the new one
    // never cancels a read half way.
    auto pump = async::spawn_abortable(executor, "EventSub old connection",
                                       pump_frames(std::move(session.socket), std::move(tx)));
    // From here the pump owns the old socket and session.socket is empty, so each failure below
    // has to end this connection.
    std::optional<std::expected<EventSubSession, TwitchError>> opened;
    bool old_open = true;
    while (!opened) {
      auto receiving = rx.recv();
      auto item = co_await std::move(receiving);
      if (!item) break;
      if (auto* o = std::get_if<std::expected<EventSubSession, TwitchError>>(&*item)) {
        opened.emplace(std::move(*o));
        break;
      }
      // The old connection may end before the new one stands. The loop then keeps waiting for the
      // opening and just stops handling frames.
      if (old_open) old_open = co_await on_old_frame(std::get<WsFrame>(*item));
    }
    // The queue ended without an opening result, so there is no new connection to move to.
    if (!opened) {
      pump.abort();
      co_return SessionEnd{Lost{"handover failed: the connection attempt stopped"}};
    }
    if (!*opened) {
      pump.abort();
      co_return SessionEnd{Lost{"handover failed: " + to_text(opened->error())}};
    }
    // Fixed once, so a busy old connection can't stretch the drain. Each wait below gets only what
    // is left: with a drain of 10 s and 4 s used, at most 6 s.
    const auto drain_until = Clock::now() + options_.handover_drain;
    while (old_open) {
      const auto left = drain_until - Clock::now();
      if (left <= Clock::duration::zero()) break;
      auto next = async::with_timeout(rx.recv(), left);
      auto item = co_await std::move(next);
      // The outer value is missing when time ran out, the inner one when the pump has finished and
      // the queue is empty.
      if (!item || !*item) break;
      if (const auto* frame = std::get_if<WsFrame>(&**item)) old_open = co_await on_old_frame(*frame);
    }
    // Ends the task that holds the old socket, which may still be waiting for a frame.
    pump.abort();
    // No subscribe_pass follows, because Twitch carries the subscriptions over to a session opened
    // through its reconnect URL. The new socket already has its idle limit from its own welcome.
    session = std::move(**opened);
    base::log_info(kLog, "EventSub handover complete");
    co_return std::nullopt;
  }

  // Delivers a notification of the old connection; false once it has ended.
  async::Task<bool> on_old_frame(const WsFrame& frame) {
    if (frame.kind == WsFrame::Kind::Ended || frame.kind == WsFrame::Kind::Close) co_return false;
    if (frame.kind != WsFrame::Kind::Text) co_return true;
    auto message = json::parse_value(frame.data);
    // The result is dropped because false here means that the old connection ended, not that the
    // queue closed. message_loop meets a closed queue at its next new notification.
    if (message && message_type(*message) == "notification") (void)co_await notification(*message);
    co_return true;
  }

  // Every frame of a socket into a queue, ending with the socket's end (a read
  // error counts as one).
  static async::Task<void> pump_frames(std::unique_ptr<connector::ws::WebSocketClient> socket,
                                       async::QueueSender<HandoverItem> out) {
    for (;;) {
      auto read = socket->read();
      auto got = co_await std::move(read);
      // A read error is turned into an Ended frame so that the reader of the queue has one way to
      // learn of the end.
      WsFrame frame = got ? std::move(*got) : WsFrame{WsFrame::Kind::Ended, {}, std::nullopt};
      const bool last = frame.kind == WsFrame::Kind::Ended || frame.kind == WsFrame::Kind::Close;
      auto sent = co_await out.send(HandoverItem(std::move(frame)));
      // The last frame is sent before leaving. A failed send means the handover no longer listens,
      // so reading on would be pointless.
      if (!sent || last) co_return;
    }
  }

  // Static and with its own copies of the URL and options, because this task is not aborted and
  // may still be connecting after the handover, or the Session, is gone.
  static async::Task<void> open_into(std::string url, EventSubOptions options,
                                     async::QueueSender<HandoverItem> tx) {
    auto opened = co_await connect_eventsub(std::move(url), options);
    (void)co_await tx.send(HandoverItem(std::move(opened)));
  }

  async::Task<void> reconnect_step(const std::string& reason) {
    // Set only at the first loss, so several failed attempts in a row keep the start of the whole
    // gap for follow_backfill.
    if (!outage_since_) outage_since_ = base::now_unix_ms();
    // A connection lost after two hours starts again at attempt 1. One that fails after 10 seconds
    // raises the count, so the pauses grow while Twitch stays away.
    if (Clock::now() - connect_started_ >= std::chrono::seconds(60)) {
      // The check against the maximum keeps the counter from wrapping to 0, which would bring back
      // the shortest pause.
      attempt_ = 1;
    } else if (attempt_ < std::numeric_limits<std::uint32_t>::max()) {
      ++attempt_;
    }
    base::log_warn(kLog, "Twitch connection lost; reconnecting attempt={} reason={}", attempt_, reason);
    auto call_4 = send_connector_status(core::ConnectorStatus::Reconnecting{attempt_}, events_);
    co_await std::move(call_4);
    // An injected delay function replaces the built-in pause, jitter included.
    const auto pause = options_.reconnect_delay ? options_.reconnect_delay(attempt_)
                                                : reconnect_delay(attempt_, base::now_unix_ms());
    co_await async::sleep_for(pause);
  }

  std::string user_id_;
  Helix helix_;
  EventSender events_;
  EventSubOptions options_;
  std::uint32_t attempt_ = 0;
  Clock::time_point connect_started_{};
  // Unix milliseconds, to be compared with the times of follows, unlike connect_started_, which is
  // on the steady clock and only measures durations.
  std::optional<std::int64_t> outage_since_;
  // Kept across connections, so a notification sent again after a reconnect is still recognised.
  RecentIds recent_;
};

}  // namespace

const std::vector<EventSubTopic>& eventsub_topics() {
  using C = TopicCondition;
  // Each row gives type, version, condition and whether the topic is optional. Only the three poll
  // topics are optional: lacking their scope is logged at debug level and never shows up in
  // ScopesMissing. The condition must be the one Twitch defines for that type and version.
  static const std::vector<EventSubTopic> topics = {
      {"channel.chat.message", "1", C::BroadcasterAndUser, false},
      {"channel.chat.message_delete", "1", C::BroadcasterAndUser, false},
      {"channel.chat.clear_user_messages", "1", C::BroadcasterAndUser, false},
      {"channel.follow", "2", C::BroadcasterAndModerator, false},
      {"channel.subscribe", "1", C::Broadcaster, false},
      {"channel.subscription.message", "1", C::Broadcaster, false},
      {"channel.subscription.gift", "1", C::Broadcaster, false},
      {"channel.cheer", "1", C::Broadcaster, false},
      {"channel.raid", "1", C::ToBroadcaster, false},
      {"channel.channel_points_custom_reward_redemption.add", "1", C::Broadcaster, false},
      {"channel.ban", "1", C::Broadcaster, false},
      {"stream.online", "1", C::Broadcaster, false},
      {"stream.offline", "1", C::Broadcaster, false},
      {"channel.ad_break.begin", "1", C::Broadcaster, false},
      {"channel.poll.begin", "1", C::Broadcaster, true},
      {"channel.poll.progress", "1", C::Broadcaster, true},
      {"channel.poll.end", "1", C::Broadcaster, true},
  };
  return topics;
}

std::chrono::milliseconds reconnect_delay(std::uint32_t attempt, std::int64_t now_ms) {
  // Attempts 0 and 1 both give 1 s, attempt 2 gives 2 s and attempt 6 gives 32 s. From attempt 7
  // on the 64 s are cut to 60; the limit of 6 also keeps the shift in range.
  const std::uint32_t power = std::min<std::uint32_t>(attempt == 0 ? 0 : attempt - 1, 6);
  const std::int64_t seconds = std::min<std::int64_t>(std::int64_t{1} << power, 60);
  // Adds 0 to 499 ms from the clock so that clients don't all return together: now_ms 1,234 adds
  // 234.
  const std::int64_t jitter = now_ms > 0 ? now_ms % 500 : 0;
  return std::chrono::milliseconds(seconds * 1000 + jitter);
}

// Grants a grace of k seconds, at most 5: a keepalive of 3 s gives a limit of 6 s, and 10 s gives
// 15 s.
std::chrono::seconds keepalive_deadline(std::uint32_t k) { return std::chrono::seconds(k + std::min<std::uint32_t>(k, 5)); }

// Returns a session only once the welcome has supplied its id, as subscribing is impossible
// without one. An error return drops the socket with the local session.
async::Task<std::expected<EventSubSession, TwitchError>> connect_eventsub(std::string address,
                                                                        const EventSubOptions& options) {
  connector::ws::WsOptions ws_options{.open_timeout = options.open_timeout, .ca_bundle = options.ca_bundle,
                                      .user_agent = connector::http::product_user_agent()};
  auto connecting = connector::ws::WebSocketClient::connect(std::move(address), std::move(ws_options));
  auto opened = co_await std::move(connecting);
  if (!opened) {
    if (opened.error().kind == connector::ws::WsError::Kind::TimedOut) {
      co_return std::unexpected(TwitchError::Unreachable{"timed out connecting to EventSub"});
    }
    co_return std::unexpected(TwitchError::Unreachable{opened.error().text});
  }
  EventSubSession session{std::move(*opened), {}, 10};
  // One deadline covers the whole wait, so frames that aren't the welcome can't extend it.
  const auto until = Clock::now() + options.welcome_timeout;
  for (;;) {
    const auto left = until - Clock::now();
    if (left <= Clock::duration::zero()) co_return std::unexpected(TwitchError::Unexpected{"no welcome from EventSub"});
    auto read = async::with_timeout(session.socket->read(), left);
    auto got = co_await std::move(read);
    // The outer value is missing when the time ran out; the inner one below holds an error when
    // the read itself failed.
    if (!got) co_return std::unexpected(TwitchError::Unexpected{"no welcome from EventSub"});
    if (!*got) co_return std::unexpected(TwitchError::Unreachable{got->error().text});
    const WsFrame& frame = **got;
    if (frame.kind == WsFrame::Kind::Ended) {
      co_return std::unexpected(TwitchError::Unreachable{"EventSub closed before the welcome"});
    }
    if (frame.kind != WsFrame::Kind::Text) continue;
    auto message = json::parse_value(frame.data);
    // Stricter than message_loop: before the welcome, unreadable text ends the attempt.
    if (!message) co_return std::unexpected(TwitchError::Unexpected{json::to_text(message.error())});
    if (message_type(*message) != "session_welcome") continue;
    auto id = connector::text_at(*message, "/payload/session/id");
    if (!id) co_return std::unexpected(TwitchError::Unexpected{"welcome without a session id"});
    session.session_id = std::move(*id);
    const auto keepalive = connector::count_at(*message, "/payload/session/keepalive_timeout_seconds");
    // A missing value counts as 10, 0 becomes 1 and 5000 becomes 600. The range keeps the idle
    // limit above zero and lets the cast to 32 bits lose nothing.
    session.keepalive_s = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(keepalive.value_or(10), 1, 600));
    // Set before the session is handed out, so the reads of message_loop and of a later handover's
    // pump all run under the limit.
    session.socket->set_idle_limit(keepalive_deadline(session.keepalive_s));
    co_return std::move(session);
  }
}

// A failed send is ignored here; run checks on its own whether the queue is still open before it
// reconnects.
async::Task<void> send_connector_status(core::ConnectorStatus status, EventSender& events) {
  core::Event e;
  e.platform = core::Platform::Twitch;
  e.occurred_at = e.received_at = base::now_unix_ms();
  e.origin = core::EventOrigin::Live;
  e.kind = core::kind::Connector{std::move(status)};
  (void)co_await events.send(std::move(e));
}

// Takes its arguments by value and keeps the Session in its own frame, so the caller's objects
// need not outlive the task.
async::Task<void> run_eventsub_session(std::string user_id, std::string eventsub_url, Helix helix, EventSender events,
                                       EventSubOptions options) {
  Session session(std::move(user_id), std::move(helix), std::move(events), std::move(options));
  co_await session.run(std::move(eventsub_url));
}

}  // namespace corvalith::twitch
