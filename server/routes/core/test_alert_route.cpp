/*
 * Builds a sample event from the request and puts it in the engine's event queue. Platform, amount
 * and design are settled in that order, and each can end the request with an error before anything
 * is queued. A chosen design is stored under a one-time id that the event carries, which ties the
 * two together.
 */
#include "server/routes/core/test_alert_route.hpp"

#include <optional>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "core/alerts/playing/test_amount.hpp"
#include "core/alerts/playing/test_events.hpp"
#include "engine/clock.hpp"
#include "engine/designs/designs.hpp"
#include "engine/handoffs/audience_features.hpp"
#include "engine/events/event_queue.hpp"
#include "server/http/json_body.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"
#include "store/ids.hpp"

namespace corvalith::server {

namespace {

using json::field;

// Only kind has no default in the form below; the other members may be left out, and each one then
// skips its step in the route.
struct TestBody {
  std::string kind;
  std::optional<std::string> platform;
  std::optional<double> amount;
  std::optional<std::string> design_id;
};
CORVALITH_JSON_RECORD(TestBody);
CORVALITH_JSON_RECORD_FORM(TestBody, "TestBody", field("kind", &TestBody::kind),
                           field("platform", &TestBody::platform, json::kDefault),
                           field("amount", &TestBody::amount, json::kDefault),
                           field("design_id", &TestBody::design_id, json::kDefault))

// Without a platform: the first that has the kind; a tip comes from the tip
// page whatever is asked.
constexpr std::string_view kTestDesignPrefix = "design-test-";

// The order matters: the first platform that yields an event for the kind wins.
constexpr core::Platform kFallbackPlatforms[] = {core::Platform::Twitch, core::Platform::Youtube, core::Platform::Kick};

}  // namespace

async::Task<Response> test_alert_route(ServerState state, Request& request) {
  auto read = read_json_body<TestBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  std::optional<core::Platform> platform;
  if (body->platform) {
    auto parsed = parse_alert_platform_param(*body->platform);
    if (!parsed) co_return api_error_response(std::move(parsed.error()));
    platform = *parsed;
  }
  engine::Engine& engine = *state.engine;
  const std::int64_t now = engine.clock().now_unix_ms();
  std::optional<core::Event> event;
  if (platform) {
    event = core::make_test_event(body->kind, *platform, now);
  } else {
    for (core::Platform p : kFallbackPlatforms) {
      // The assignment is the test: an empty result moves on to the next platform, and if none has
      // the kind the event stays empty and is refused below.
      if ((event = core::make_test_event(body->kind, p, now))) break;
    }
  }
  if (!event) co_return invalid_reply("There's no test for \"" + body->kind + "\" on that platform.");
  if (body->amount) {
    // A result here is a problem, not a success: it is sent back as the reason, while an empty one
    // means the event now carries the amount.
    if (auto problem = core::apply_test_amount(*event, *body->amount)) {
      co_return invalid_reply(std::string(core::to_text(*problem)));
    }
  }
  if (body->design_id) {
    auto resolving = engine::resolve_design(state.engine, *body->design_id);
    auto design = co_await std::move(resolving);
    if (!design) co_return engine_error_reply(std::move(design.error()));
    // Checked before storing, so a design of another kind leaves nothing behind.
    if (core::design_kind(*design) != core::DesignKind::Alert) {
      co_return invalid_reply("design_id: test alerts need an alert design.");
    }
    // The test's alert takes its design by this id, and no other alert can.
    std::string test_design_id = std::string(kTestDesignPrefix) + store::new_ulid();
    event->source_id = test_design_id;
    // The design has to be stored before the event is pushed, or the alert could come up with no
    // design under its id.
    if (!engine::store_test_design(state.engine, std::move(test_design_id), std::move(*design))) {
      // Nothing keeps test designs yet: saying so beats showing the design in
      // use as if it were the one asked for.
      co_return api_error_response(api_error(422, "unavailable", "Test alerts can't preview another design yet."));
    }
  }
  auto push = engine::push_engine_event(engine, std::move(*event));
  auto pushed = co_await std::move(push);
  if (!pushed) co_return engine_error_reply(std::move(pushed.error()));
  co_return json_reply(202, R"({"ok":true})");
}

}  // namespace corvalith::server
