/*
 * Admits a client to the live socket and then runs its session. Admission reads one credential,
 * checks it as a session token or an API key, and hands the key's scopes and deadline to the
 * session. The session subscribes to the bus, sends an opening batch, then races reading from the
 * client against forwarding frames, and the first to finish ends it. Subscriptions come before the
 * reads they guard: key revocations before the key is checked, the bus before the ring is read.
 */
#include "server/sockets/live_socket.hpp"

#include <charconv>

#include "base/async/broadcast.hpp"
#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/json/value.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/bus/alert_frames.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "server/routes/api_keys.hpp"
#include "server/access/auth.hpp"
#include "server/engine_access.hpp"
#include "server/access/frame_scopes.hpp"
#include "server/access/key_scopes.hpp"
#include "server/server_shared.hpp"
#include "server/http/rate_limiter.hpp"

namespace corvalith::server {

namespace {

using Clock = std::chrono::steady_clock;
using RevocationReceiver = async::BroadcastReceiver<std::string>;

// What a session must remember of its API key. A socket opened with a session token has none, and
// so has neither scope filter nor expiry. No deadline means that the key does not expire.
struct KeySession {
  std::string id;
  std::vector<core::ApiKeyScope> scopes;
  std::optional<Clock::time_point> deadline;
};

Response refusal(ApiError e) { return api_error_response(std::move(e)); }

// The frame itself carries no sequence number; the number sits in its data and tells the client
// where its count starts.
engine::FrameText hello_frame(std::uint64_t seq) {
  json::Value data = json::Value::object();
  data["seq"] = seq;
  return engine::build_event_frame(std::nullopt, "hello", data);
}

// Reads until the client closes or fails; what it sends is dropped.
async::Task<void> drain_incoming(WebSocket& ws) {
  while (true) {
    // The data is of no interest, but the read must stay pending: its failure is how the session
    // learns that the client has left.
    auto read = ws.read();
    if (!co_await std::move(read)) co_return;
  }
}

// The frame is held by value: a lazy task must not keep a reference to a
// temporary (a resync frame built at the call).
async::Task<bool> send(WebSocket& ws, engine::FrameText frame) {
  auto write = ws.write_text(*frame);
  co_return co_await std::move(write);
}

// Ends with the close reason once the key is revoked (or the notices were
// lost) or its time is up.
async::Task<std::string> revoked(RevocationReceiver& revocations, const std::string& id) {
  while (true) {
    auto next = revocations.recv();
    auto got = co_await std::move(next);
    // A receiver that lost notices cannot tell whether this key was among them, so any receive
    // error counts as a revocation. Notices for other keys keep the loop going.
    if (!got || **got == id) co_return std::string("key revoked");
  }
}

async::Task<std::string> key_ends(RevocationReceiver& revocations, const KeySession& key) {
  if (!key.deadline) {
    auto r = revoked(revocations, key.id);
    co_return co_await std::move(r);
  }
  // The remaining time is worked out anew on each call from a fixed deadline, so traffic does not
  // extend a key's life: with 10 s left, a frame after 4 s leaves 6 s for the next call. A
  // deadline already past gives zero, not a negative sleep.
  const auto left = std::max(Clock::duration::zero(), *key.deadline - Clock::now());
  auto wait = async::first_of(revoked(revocations, key.id), async::sleep_for(left));
  auto got = co_await std::move(wait);
  co_return got.index() == 0 ? std::move(std::get<0>(got)) : std::string("key expired");
}

// The "queue" frame carries the whole alert queue, so one already waiting
// behind it tells the client everything this one would. A reader that fell
// behind a burst of alerts then gets the latest queue instead of every step of
// it, which was most of the bytes it had to take.
bool superseded_by_waiting(const engine::LiveReceiver& live, const std::string& frame) {
  // Only whole-queue frames may be dropped this way. Other types carry something a later frame
  // does not repeat, so they are passed on even when more are waiting.
  constexpr std::string_view kWholeQueue = "queue";
  if (!engine::frame_is_of_type(frame, kWholeQueue)) return false;
  return live.holds_waiting([&](const std::string& later) { return engine::frame_is_of_type(later, kWholeQueue); });
}

using LiveNext = std::expected<std::shared_ptr<const std::string>, async::BroadcastError>;

async::Task<void> forward_live(WebSocket& ws, engine::LiveReceiver& live, RevocationReceiver& revocations,
                               const std::optional<KeySession>& key) {
  while (true) {
    LiveNext next;
    if (key) {
      // The race starts afresh for each frame, while both receivers belong to the caller and keep
      // their place between rounds.
      auto race = async::first_of(live.recv(), key_ends(revocations, *key));
      auto got = co_await std::move(race);
      if (got.index() == 1) {
        auto close = ws.close(4401, std::move(std::get<1>(got)));
        co_await std::move(close);
        co_return;
      }
      next = std::move(std::get<0>(got));
    } else {
      auto recv = live.recv();
      next = co_await std::move(recv);
    }
    if (!next) {
      // Falling behind is not fatal: the client is told how many frames it missed and the loop
      // goes on from what the bus still holds. Any other error ends the forwarding.
      const auto* lagged = std::get_if<async::Lagged>(&next.error());
      if (!lagged) co_return;  // the bus is gone
      auto sent = send(ws, resync_frame(lagged->skipped));
      if (!co_await std::move(sent)) co_return;
      continue;
    }
    // A frame outside the key's scopes is skipped without notice and the socket stays open.
    if (key && !frame_allowed_for_key(key->scopes, **next)) continue;
    if (superseded_by_waiting(live, **next)) continue;
    auto sent = send(ws, *next);
    if (!co_await std::move(sent)) co_return;
  }
}

// The key and the revocation receiver are taken by value so that they live in the coroutine for as
// long as it runs. The socket is only referenced and must outlive the session.
async::Task<void> run_live_session(WebSocket& ws, EngineRef engine, std::optional<KeySession> key,
                                   std::optional<std::uint64_t> since, RevocationReceiver revocations) {
  // Subscribed before the ring is read, so nothing published after it is lost.
  engine::LiveReceiver live = subscribe_live_bus(*engine);
  const std::uint64_t counter = current_frame_seq(*engine);
  const engine::ReplaySince replay = since ? live_frames_since(*engine, *since) : engine::ReplaySince{};
  // The engine status document comes second once the program has one; the alert
  // queue as it stands at the connect follows hello.
  auto queue = engine::alert_queue_view(*engine);
  const core::AlertQueueView view = co_await std::move(queue);
  std::vector<engine::FrameText> documents;
  documents.push_back(engine::build_queue_frame(view));
  // Replayed frames pass the same scope filter as live ones, so a key cannot use a replay point to
  // read what the live stream would withhold.
  for (const auto& frame : live_opening_batch(since, counter, replay, documents)) {
    if (key && !frame_allowed_for_key(key->scopes, *frame)) continue;
    auto sent = send(ws, frame);
    if (!co_await std::move(sent)) co_return;
  }
  // Both tasks refer to locals of this coroutine, which stay alive because the race is awaited
  // here. A client that leaves ends the session even while the bus is quiet.
  auto both = async::first_of(drain_incoming(ws), forward_live(ws, live, revocations, key));
  co_await std::move(both);
}

}  // namespace

// The result is a view into the query text and is valid only as long as that text. For "x=1&test"
// and the name "test", the first pair is skipped with its "&", and the second has no "=", so the
// result is an empty view, which differs from no result.
std::optional<std::string_view> raw_query_param(std::optional<std::string_view> query, std::string_view name) {
  if (!query) return std::nullopt;
  std::string_view rest = *query;
  while (true) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const std::size_t eq = pair.find('=');
    if (pair.substr(0, eq) == name) return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    if (amp == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(amp + 1);
  }
}

std::optional<std::uint64_t> parse_since(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view t = *text;
  // from_chars takes no plus sign, so one is removed by hand; a second one, as in "++1", then
  // fails.
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Parsing stops at the first character that is not a digit, so "1a" is caught by the end check,
  // while a number too large for 64 bits is caught by the error code.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// The first source present decides, even when its value is empty: "key=&session=s" gives an empty
// credential and the session is not looked at. A header of another scheme does not count as
// present.
std::optional<std::string> live_credential(const Request& request) {
  if (const std::string* auth = request.headers.find("authorization");
      auth && is_visible_header_text(*auth) && auth->size() >= 7 && auth->starts_with("Bearer ")) {
    return std::string(base::trim(std::string_view(*auth).substr(7)));
  }
  if (auto key = raw_query_param(request.query(), "key")) return std::string(*key);
  if (auto session = raw_query_param(request.query(), "session")) return std::string(*session);
  return std::nullopt;
}

engine::FrameText resync_frame(std::uint64_t missed) {
  json::Value data = json::Value::object();
  data["missed"] = missed;
  return engine::build_event_frame(std::nullopt, "resync", data);
}

std::vector<engine::FrameText> live_opening_batch(std::optional<std::uint64_t> since, std::uint64_t counter,
                                                  const engine::ReplaySince& replay,
                                                  std::span<const engine::FrameText> documents) {
  std::vector<engine::FrameText> batch;
  // With a replay point, hello repeats that point instead of the current counter, so the numbers
  // continue into the replay: since 4 with the counter at 6 gives hello 4, then frames 5 and 6.
  batch.push_back(hello_frame(since.value_or(counter)));
  batch.insert(batch.end(), documents.begin(), documents.end());
  if (since) {
    // A point above the counter, such as 7 against 6, does not belong to the current numbering and
    // cannot be served. The count of 0 stands for an unknown loss, and whatever the ring still
    // holds is sent after it.
    if (replay.gap || *since > counter) batch.push_back(resync_frame(0));
    batch.insert(batch.end(), replay.frames.begin(), replay.frames.end());
  }
  return batch;
}

// Each refusal is an ordinary HTTP response sent before the upgrade; only a 101 carries a session.
// For keys the order is place, lookup, rate limit, scope, so a request from a refused place costs
// no lookup, and requests that fail on scope still count against the limit.
async::Task<Response> live_socket_upgrade(ServerState state, Request& request) {
  if (!request.websocket_upgrade) {
    co_return Response::text(400, "text/plain; charset=utf-8", "This address takes a WebSocket upgrade.");
  }
  const std::optional<std::string> credential = live_credential(request);
  // Before any check, so a revoke during admission is not missed.
  RevocationReceiver revocations = subscribe_api_key_revocations();
  if (!credential) co_return refusal(not_signed_in_error());

  std::optional<KeySession> key;
  if (!credential->starts_with(kApiKeyPrefix)) {
    if (!state.shared->sessions.valid(*credential)) co_return refusal(not_signed_in_error());
  } else {
    // A request without a peer address counts as local. The LAN setting is read only for a peer
    // that is not loopback.
    const bool place_ok = !request.peer || request.peer->is_loopback() || api_keys_over_lan_setting(*state.engine);
    if (request.headers.contains("origin") || !place_ok) {
      co_return refusal(
          api_error(403, "forbidden", "API keys only work from this computer, and not from a web page."));
    }
    auto lookup = verify_api_key(state.engine, *credential);
    std::optional<ApiKeyPrincipal> found = co_await std::move(lookup);
    if (!found) co_return refusal(unknown_api_key_error());

    const auto now = Clock::now();
    const RateDecision decision = state.key_limiter->check(found->id, now);
    if (decision.limited) {
      // Refusals over the limit are recorded only when a record is due, so a flood of them does
      // not write one each.
      if (rate_limit_audit_due(found->id, now)) {
        auto audit = record_api_key_use(state.engine, *found, "GET", "/live", 429);
        co_await std::move(audit);
      }
      co_return refusal(rate_limited_error(decision.value));
    }
    if (!check_key_scope(found->scopes, "GET", "/live")) {
      auto audit = record_api_key_use(state.engine, *found, "GET", "/live", 403);
      co_await std::move(audit);
      co_return refusal(api_error(403, "forbidden", "This API key doesn't have permission for GET /live."));
    }
    auto audit = record_api_key_use(state.engine, *found, "GET", "/live", 101);
    co_await std::move(audit);
    key = KeySession{found->id, found->scopes, std::nullopt};
    if (found->expires_at) {
      // The expiry is wall-clock time in milliseconds and is converted once to the steady clock,
      // so a later change of the system time does not move it. A key expiring at 5,000 read at
      // 2,000 gets 3,000 ms; one that has just expired gets 0.
      const std::int64_t left_ms = std::max<std::int64_t>(0, *found->expires_at - base::now_unix_ms());
      key->deadline = Clock::now() + std::chrono::milliseconds(left_ms);
    }
  }

  // An unreadable replay point is treated as absent: the client is still admitted, just without a
  // replay.
  const std::optional<std::uint64_t> since = parse_since(raw_query_param(request.query(), "since"));
  Response r = Response::empty(101);
  r.websocket_message_limit = kSocketMessageLimit;
  // The lambda's captures are const, so the receiver is held through a pointer that lets it be
  // moved out. It can be moved only once, so the handler serves a single session.
  auto shared_revocations = std::make_shared<RevocationReceiver>(std::move(revocations));
  r.websocket = std::make_shared<WebSocketSession>(
      [engine = state.engine, key = std::move(key), since, shared_revocations](WebSocket& ws) {
        return run_live_session(ws, engine, key, since, std::move(*shared_revocations));
      });
  co_return r;
}

}  // namespace corvalith::server
