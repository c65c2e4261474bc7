#include "server/sockets/overlay_socket.hpp"

#include "base/async/broadcast.hpp"
#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/time.hpp"
#include "core/alerts/playing/test_events.hpp"
#include "core/design/overlay.hpp"
#include "server/config.hpp"
#include "server/engine_access.hpp"
#include "server/sockets/live_socket.hpp"
#include "server/sockets/overlay_frames.hpp"

namespace corvalith::server {

namespace {

constexpr base::LogTarget kLog{"corvalith_server::overlay_socket"};

using OverlayNext = std::expected<std::shared_ptr<const engine::OverlayFrame>, async::BroadcastError>;

async::Task<bool> send_text(WebSocket& ws, std::string text) {
  auto write = ws.write_text(std::move(text));
  co_return co_await std::move(write);
}

async::Task<void> send_revoked(WebSocket& ws) {
  auto sent = send_text(ws, *revoked_frame());
  (void)co_await std::move(sent);
  auto close = ws.close(4404, "revoked");
  co_await std::move(close);
}

// The overlay as the store has it now; none (after the revoked frames) when
// its token no longer finds it. A failed lookup keeps what the session had.
async::Task<std::optional<core::Overlay>> reread_overlay(WebSocket& ws, EngineRef engine,
                                                         const core::Overlay& overlay) {
  auto lookup = overlay_by_token(engine, overlay.token);
  auto found = co_await std::move(lookup);
  if (!found) {
    base::log_warn(kLog, "couldn't re-read an overlay error={}", engine::to_text(found.error()));
    co_return overlay;
  }
  if (!*found) {
    auto revoked = send_revoked(ws);
    co_await std::move(revoked);
    co_return std::nullopt;
  }
  co_return std::move(**found);
}

async::Task<bool> send_overlay_snapshot(WebSocket& ws, EngineRef engine, const core::Overlay& overlay, bool test) {
  auto build = build_overlay_snapshot(engine, overlay);
  auto built = co_await std::move(build);
  json::Value data;
  if (built) {
    data = std::move(*built);
  } else {
    base::log_warn(kLog, "couldn't build an overlay snapshot error={}", engine::to_text(built.error()));
    data = fallback_snapshot();
  }
  if (test) blank_for_test(data);
  auto sent = send_text(ws, *snapshot_frame(current_frame_seq(*engine), data));
  co_return co_await std::move(sent);
}

// A frame aimed at this overlay: a "revoked" one ends the session, any other
// is passed on once the overlay has been read again.
async::Task<bool> forward_targeted_frame(WebSocket& ws, EngineRef engine, core::Overlay& overlay,
                                         const engine::OverlayFrame& item) {
  if (item.type == "revoked") {
    auto revoked = send_revoked(ws);
    co_await std::move(revoked);
    co_return false;
  }
  auto reread = reread_overlay(ws, engine, overlay);
  auto kept = co_await std::move(reread);
  if (!kept) co_return false;
  overlay = std::move(*kept);
  auto sent = send_text(ws, *item.frame);
  co_return co_await std::move(sent);
}

async::Task<void> handle_overlay_frame(EngineRef engine, const core::Overlay& overlay, const std::string& text) {
  const auto frame = read_inbound_frame(text);
  if (!frame) {
    base::log_debug(kLog, "ignored an unknown overlay frame overlay={}", overlay.id);
    co_return;
  }
  if (const auto* v = std::get_if<inbound::Visibility>(&*frame)) {
    base::log_debug(kLog, "overlay visibility overlay={} visible={}", overlay.id, v->visible);
  } else if (const auto* ack = std::get_if<inbound::Ack>(&*frame)) {
    auto step = acknowledge_alert(engine, ack->alert_id, ack->phase);
    co_await std::move(step);
  }
}

// The page's own frames; ends when it closes or a read fails. The overlay is
// read for its id only, so the reader never races the feed's updates.
async::Task<void> read_page_frames(WebSocket& ws, EngineRef engine, const core::Overlay& overlay, bool test) {
  while (true) {
    auto read = ws.read();
    auto text = co_await std::move(read);
    if (!text) co_return;
    if (!test) {
      auto handle = handle_overlay_frame(engine, overlay, *text);
      co_await std::move(handle);
    }
  }
}

async::Task<void> feed_overlay(WebSocket& ws, EngineRef engine, core::Overlay& overlay,
                               engine::OverlayReceiver& bus) {
  while (true) {
    auto recv = bus.recv();
    OverlayNext next = co_await std::move(recv);
    if (!next) {
      if (!std::holds_alternative<async::Lagged>(next.error())) co_return;
      auto reread = reread_overlay(ws, engine, overlay);
      auto kept = co_await std::move(reread);
      if (!kept) co_return;
      overlay = std::move(*kept);
      auto sent = send_overlay_snapshot(ws, engine, overlay, false);
      if (!co_await std::move(sent)) co_return;
      continue;
    }
    const engine::OverlayFrame& item = **next;
    if (!overlay_target_matches(overlay, item.target)) continue;
    if (std::holds_alternative<engine::overlay_target::Overlay>(item.target)) {
      auto forward = forward_targeted_frame(ws, engine, overlay, item);
      if (!co_await std::move(forward)) co_return;
      continue;
    }
    auto sent = send_text(ws, *item.frame);
    if (!co_await std::move(sent)) co_return;
  }
}

async::Task<bool> send_test_event(WebSocket& ws, EngineRef engine, std::uint64_t tick) {
  auto event = core::make_test_event(test_event_kind(tick), core::Platform::Twitch, base::now_unix_ms());
  if (!event) co_return true;
  const std::uint64_t seq = take_frame_seq(*engine);
  event->seq = seq;
  auto sent = send_text(ws, *engine::build_event_frame(seq, "event", json::to_value(*event)));
  co_return co_await std::move(sent);
}

async::Task<void> feed_test_overlay(WebSocket& ws, EngineRef engine, core::Overlay& overlay,
                                    engine::OverlayReceiver& bus) {
  using Clock = std::chrono::steady_clock;
  std::uint64_t tick = 0;
  Clock::time_point due = Clock::now();
  while (true) {
    const auto left = std::max(Clock::duration::zero(), due - Clock::now());
    auto race = async::first_of(bus.recv(), async::sleep_for(left));
    auto got = co_await std::move(race);
    if (got.index() == 1) {
      auto sent = send_test_event(ws, engine, tick++);
      if (!co_await std::move(sent)) co_return;
      due += kTestEventPeriod;
      continue;
    }
    OverlayNext& next = std::get<0>(got);
    if (!next) {
      if (!std::holds_alternative<async::Lagged>(next.error())) co_return;
      auto reread = reread_overlay(ws, engine, overlay);
      auto kept = co_await std::move(reread);
      if (!kept) co_return;
      overlay = std::move(*kept);
      continue;
    }
    const engine::OverlayFrame& item = **next;
    if (std::holds_alternative<engine::overlay_target::All>(item.target)) {
      if (!is_links_state_frame(item)) continue;
      auto sent = send_text(ws, *item.frame);
      if (!co_await std::move(sent)) co_return;
    } else if (const auto* aimed = std::get_if<engine::overlay_target::Overlay>(&item.target);
               aimed && aimed->id == overlay.id) {
      auto forward = forward_targeted_frame(ws, engine, overlay, item);
      if (!co_await std::move(forward)) co_return;
    }
  }
}

async::Task<void> run_overlay_session(WebSocket& ws, EngineRef engine, core::Overlay overlay, bool test) {
  // Subscribed before the snapshot is built, so nothing published meanwhile is lost.
  engine::OverlayReceiver bus = subscribe_overlay_bus(*engine);
  auto snapshot = send_overlay_snapshot(ws, engine, overlay, test);
  if (!co_await std::move(snapshot)) co_return;
  const core::Overlay reader_view = overlay;
  if (test) {
    auto both = async::first_of(read_page_frames(ws, engine, reader_view, true),
                                feed_test_overlay(ws, engine, overlay, bus));
    co_await std::move(both);
  } else {
    auto both = async::first_of(read_page_frames(ws, engine, reader_view, false),
                                feed_overlay(ws, engine, overlay, bus));
    co_await std::move(both);
  }
}

}  // namespace

async::Task<Response> overlay_socket_upgrade(ServerState state, Request& request) {
  if (!request.websocket_upgrade) {
    co_return Response::text(400, "text/plain; charset=utf-8", "This address takes a WebSocket upgrade.");
  }
  // The overlay page is sandboxed, so its own socket comes with the opaque
  // origin "null"; other websites are refused before the token is looked at.
  const std::string* origin = request.headers.find("origin");
  if (origin && *origin != "null" && !origin_allowed(state.config, request.headers)) {
    co_return api_error_response(other_website_error());
  }
  auto lookup = overlay_by_token(state.engine, *request.param("token"));
  auto found = co_await std::move(lookup);
  if (!found) co_return api_error_response(api_error_from_engine(std::move(found.error())));
  Response r = Response::empty(101);
  if (!*found) {
    r.websocket = std::make_shared<WebSocketSession>([](WebSocket& ws) { return ws.close(4404, "overlay not found"); });
    co_return r;
  }
  const bool test = raw_query_param(request.query(), "test").has_value();
  r.websocket_message_limit = kSocketMessageLimit;
  r.websocket = std::make_shared<WebSocketSession>(
      [engine = state.engine, overlay = std::move(**found), test](WebSocket& ws) {
        return run_overlay_session(ws, engine, overlay, test);
      });
  co_return r;
}

}  // namespace corvalith::server
