/*
 * Reads a JSON body, checks it against fixed limits, and only then looks up the Studio host and
 * awaits one call on it. A failure at any of these steps ends the route with that step's own error
 * reply, and success is an empty 204. The checks are plain functions without state, so they give
 * the same answer whether or not a Studio is there. The placing route sends its boxes on together,
 * so one bad box keeps the good ones back as well.
 */
#include "server/routes/studio/scenes/preview_view_routes.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

struct PreviewBody {
  // An absent box stays nullopt right through to place_views, so an empty body is a valid request
  // and not an error.
  std::optional<studio::PreviewRect> rect;
  std::optional<studio::PreviewRect> program;
  std::optional<studio::PreviewRect> vertical;
};
CORVALITH_JSON_RECORD(PreviewBody);
CORVALITH_JSON_RECORD_FORM(PreviewBody, "PreviewBody", json::field("rect", &PreviewBody::rect, json::kSkipNone),
                           json::field("program", &PreviewBody::program, json::kSkipNone),
                           json::field("vertical", &PreviewBody::vertical, json::kSkipNone))

struct CursorBody {
  std::string cursor;
};
CORVALITH_JSON_RECORD(CursorBody);
CORVALITH_JSON_RECORD_FORM(CursorBody, "CursorBody", json::field("cursor", &CursorBody::cursor))

constexpr double kFar = 20000;
constexpr double kLargest = 16384;
constexpr std::size_t kMostHoles = 64;

// Both ends count: -20000 passes and -20000.5 fails. NaN and the infinities fail too.
bool place_ok(double v) { return std::isfinite(v) && std::abs(v) <= kFar; }
bool within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }
bool side_ok(double v) { return within(v, 1, kLargest); }

}  // namespace

// The order of the checks decides which message a box with several faults gets. The messages are
// string literals, so the returned view stays valid after the call.
std::optional<std::string_view> check_preview_rect(const studio::PreviewRect& r) {
  if (!place_ok(r.x) || !place_ok(r.y)) return "rect: the box is off the window.";
  if (!within(r.vh, 0, kLargest)) return "rect: vh is the page's height, 0 to 16384.";
  if (!side_ok(r.w) || !side_ok(r.h)) return "rect: the box must be 1 to 16384 pixels wide and high.";
  if (r.canvas && (!place_ok(r.canvas->x) || !place_ok(r.canvas->y) || !side_ok(r.canvas->w) || !side_ok(r.canvas->h))) {
    return "canvas: inside the box, 1 to 16384 pixels wide and high.";
  }
  // 0xFFFFFF is 16777215, which passes, while 16777216 is refused.
  if (r.bg && *r.bg > 0xFFFFFFU) return "bg: a colour, 0 to 0xFFFFFF.";
  if (r.stripe && *r.stripe > 0xFFFFFFU) return "stripe: a colour, 0 to 0xFFFFFF.";
  if (r.opacity && !within(*r.opacity, 0, 1)) return "opacity: 0 to 1.";
  if (r.shade && !within(*r.shade, 0, 1)) return "shade: 0 to 1.";
  // The count is tested before the holes are walked, so 65 good holes are still refused, and the
  // walk below sees 64 at most.
  if (r.holes.size() > kMostHoles) return "holes: at most 64.";
  const bool holes_ok = std::all_of(r.holes.begin(), r.holes.end(), [](const studio::PreviewHole& h) {
    // Unlike the box itself, a hole may be 0 wide or high.
    return place_ok(h.x) && place_ok(h.y) && within(h.w, 0, kFar) && within(h.h, 0, kFar) && within(h.r, 0, 200);
  });
  if (!holes_ok) return "holes: boxes of 0 to 20000 pixels near the box, corners 0 to 200.";
  return std::nullopt;
}

bool cursor_name_allowed(std::string_view name) {
  // The empty name needs its own test, as all_of is true for an empty range.
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return c == '-' || (c >= 'a' && c <= 'z'); });
}

async::Task<Response> preview_place_route(ServerState state, Request& request) {
  auto read = read_json_body<PreviewBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Pointers avoid copying the boxes. The list order makes the first bad box answer: rect, then
  // program, then vertical.
  for (const auto* box : {&body->rect, &body->program, &body->vertical}) {
    if (!*box) continue;
    if (auto refused = check_preview_rect(**box)) {
      co_return api_error_response(api_error(400, "invalid", std::string(*refused)));
    }
  }
  // This comes after the checks, so a bad box gets its 400 even when no Studio is available.
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  // The boxes are moved out here, so body must not be read after this line.
  auto placing = (*host)->place_views(std::move(body->rect), std::move(body->program), std::move(body->vertical));
  auto placed = co_await std::move(placing);
  if (!placed) co_return studio_engine_error_reply(engine::describe_studio_error(std::move(placed.error())));
  co_return Response::empty(204);
}

async::Task<Response> preview_cursor_route(ServerState state, Request& request) {
  auto read = read_json_body<CursorBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The name is checked before the host is looked up, in the same order as for the boxes.
  if (!cursor_name_allowed(body->cursor)) {
    co_return api_error_response(api_error(400, "invalid", std::string(kCursorNameRule)));
  }
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  auto setting = (*host)->set_preview_cursor(std::move(body->cursor));
  auto set = co_await std::move(setting);
  if (!set) co_return studio_engine_error_reply(engine::describe_studio_error(std::move(set.error())));
  co_return Response::empty(204);
}

}  // namespace corvalith::server
