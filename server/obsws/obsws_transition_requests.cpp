/*
 * Turns obs-websocket transition requests into Studio commands and Studio state back into protocol
 * answers. A request's fields are checked first, then the current transition is read where the
 * command needs the half the client left out, and then one command is sent. Errors from any of
 * these steps end the request at once, except that a failed settings read still gives an answer.
 * Nothing is cached between requests, so each one works from a fresh reading of the state.
 */
#include "server/obsws/obsws_transition_requests.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "engine/obsws/obsws_names.hpp"
#include "server/obsws/obsws_requests.hpp"
#include "server/obsws/obsws_studio.hpp"

namespace corvalith::server {

namespace {

using Result = engine::ObswsResult<json::Value>;

// Must be kept in step with the branches of `transition_request`: a type listed here without a
// branch ends in "Unknown request type.", and a branch whose type isn't listed is not announced by
// `is_transition_request`.
constexpr std::array<std::string_view, 7> kTypes{
    "GetTransitionKindList",           "GetCurrentSceneTransition",
    "SetCurrentSceneTransition",       "SetCurrentSceneTransitionDuration",
    "SetCurrentSceneTransitionSettings", "SetTBarPosition",
    "TriggerStudioModeTransition",
};

// Serves the kind list request alone, in this order. A kind read from the Studio's state is not
// compared with it.
constexpr std::array<std::string_view, 8> kKinds{
    "fade_transition", "cut_transition",  "swipe_transition",       "slide_transition",
    "fade_to_color_transition", "wipe_transition", "obs_stinger_transition", "corvalith_move",
};

constexpr std::string_view kFallbackKind = "fade_transition";
constexpr std::uint32_t kFallbackMs = 300;
// Inclusive, and tested before rounding: 20000 passes, while 20000.4 is refused although it would
// round down to 20000.
constexpr double kLongestMs = 20000;
constexpr std::uint16_t kStudioModeNotActive = 506;

// Fails only when the state can't be read. A state without a usable transition still succeeds,
// with the fallback values of `current_transition`.
async::Task<engine::ObswsResult<CurrentTransition>> read_current(const engine::EngineRef& engine) {
  auto reading = studio_state(engine);
  auto state = co_await std::move(reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  co_return current_transition(*state);
}

// For commands whose reply the client doesn't need: the Studio's own value is dropped and success
// becomes a JSON null. The engine is held by reference, so the caller's must outlive the task; the
// callers here await it in place.
async::Task<Result> run_command(const engine::EngineRef& engine, studio::StudioCommand command) {
  auto running = run_studio_command(engine, std::move(command));
  auto done = co_await std::move(running);
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return nullptr;
}

// Makes two Studio calls in a fixed order, since the settings can only be asked for once the state
// has told the kind.
async::Task<Result> get_current(const engine::EngineRef& engine) {
  auto reading = read_current(engine);
  auto current = co_await std::move(reading);
  if (!current) co_return std::unexpected(std::move(current.error()));
  auto asking = run_studio_command(engine, studio::command::TransitionKindSettings{current->kind});
  auto settings = co_await std::move(asking);
  // The transition is known; settings the Studio can't give don't fail the read.
  json::Value out = json::Value::object();
  // Every kind but the cut is reported as configurable, whatever the settings call gave.
  out["transitionConfigurable"] = current->kind != "cut_transition";
  out["transitionDuration"] = current->duration_ms;
  out["transitionKind"] = current->kind;
  out["transitionName"] = current->kind;
  out["transitionSettings"] = settings ? std::move(*settings) : json::Value::object();
  out["transitionUuid"] = engine::uuid_from_name(current->kind);
  co_return out;
}

// Takes its arguments by value so that the coroutine's own frame holds them across each
// suspension; the helpers it awaits may then borrow `engine` by reference.
async::Task<Result> transition_request(engine::EngineRef engine, std::string type, json::Value data) {
  if (type == "GetTransitionKindList") {
    json::Value kinds = json::Value::array();
    for (auto k : kKinds) kinds.push_back(std::string(k));
    co_return json::Value{{"transitionKinds", std::move(kinds)}};
  }
  if (type == "GetCurrentSceneTransition") {
    auto getting = get_current(engine);
    co_return co_await std::move(getting);
  }
  if (type == "TriggerStudioModeTransition") {
    auto reading = studio_state(engine);
    auto state = co_await std::move(reading);
    if (!state) co_return std::unexpected(std::move(state.error()));
    // The preview scene doubles as the sign of Studio Mode: null means off, and the take is
    // refused before any command goes out.
    if (data_member(*state, "preview").is_null()) {
      co_return std::unexpected(engine::obsws_request_error(kStudioModeNotActive, "Studio mode is not active."));
    }
    // The empty optional means the take brings no transition of its own.
    auto taking = run_command(engine, studio::command::StudioModeTransition{std::nullopt});
    co_return co_await std::move(taking);
  }
  if (type == "SetTBarPosition") {
    auto at = require_number(data, "position");
    if (!at) co_return std::unexpected(std::move(at.error()));
    // The finite test has to stand beside the range: NaN compares false with both bounds and would
    // otherwise reach the Studio. Both ends, 0 and 1, are allowed.
    if (!std::isfinite(*at) || *at < 0 || *at > 1) co_return std::unexpected(field_out_of_range("`position` must be between 0.0 and 1.0."));
    const auto& release = data_member(data, "release");
    // Only a JSON true lets go of the bar. A missing field or a value such as "yes" counts as
    // false and is no error.
    const bool let_go = release.is_boolean() && release.get<bool>();
    auto moving = run_command(engine, studio::command::SetTBar{static_cast<float>(*at), let_go});
    co_return co_await std::move(moving);
  }
  if (type == "SetCurrentSceneTransition") {
    // A name given, even null, is the one read; only without it the kind.
    const bool named = data.is_object() && data.contains("transitionName");
    const auto& given = data_member(data, named ? "transitionName" : "transitionKind");
    // Anything that isn't a string, such as null or 7, is handed on as an absent name, so both get
    // the same missing-name error.
    auto kind = engine::obsws_missing_transition_name(given.is_string() ? std::optional(given.get<std::string>())
                                                                        : std::nullopt);
    if (!kind) co_return std::unexpected(std::move(kind.error()));
    auto reading = read_current(engine);
    auto current = co_await std::move(reading);
    if (!current) co_return std::unexpected(std::move(current.error()));
    // The command carries kind and length together, so the length just read is sent back
    // unchanged: with a swipe of 700 ms current, asking for a cut sends the cut with 700.
    auto setting = run_command(engine, studio::command::SetCurrentTransition{std::move(*kind), current->duration_ms});
    co_return co_await std::move(setting);
  }
  if (type == "SetCurrentSceneTransitionDuration") {
    auto ms = require_number(data, "transitionDuration");
    if (!ms) co_return std::unexpected(std::move(ms.error()));
    // Without the finite test NaN would slip past both comparisons, and converting it to an
    // integer below would be undefined behaviour.
    if (!std::isfinite(*ms) || *ms < 0 || *ms > kLongestMs) {
      co_return std::unexpected(field_out_of_range("`transitionDuration` must be from 0 to 20000 ms."));
    }
    auto reading = read_current(engine);
    auto current = co_await std::move(reading);
    if (!current) co_return std::unexpected(std::move(current.error()));
    // Halves round away from zero, so 250.5 becomes 251. The range check above keeps the result
    // within 0 to 20000, which always fits.
    const auto rounded = static_cast<std::uint32_t>(std::round(*ms));
    auto setting = run_command(engine, studio::command::SetCurrentTransition{current->kind, rounded});
    co_return co_await std::move(setting);
  }
  if (type == "SetCurrentSceneTransitionSettings") {
    auto settings = require_value(data, "transitionSettings");
    if (!settings) co_return std::unexpected(std::move(settings.error()));
    if (!settings->is_object()) {
      co_return std::unexpected(engine::obsws_request_error(engine::kObswsInvalidRequestFieldType,
                                                            "`transitionSettings` must be an object."));
    }
    // Read only after the settings have passed their checks, so a malformed request makes no
    // Studio call. The settings go to whichever kind is current now.
    auto reading = read_current(engine);
    auto current = co_await std::move(reading);
    if (!current) co_return std::unexpected(std::move(current.error()));
    auto setting = run_command(engine, studio::command::SetTransitionKindSettings{current->kind, std::move(*settings)});
    co_return co_await std::move(setting);
  }
  co_return std::unexpected(engine::obsws_request_error(kObswsUnknownRequestType, "Unknown request type."));
}

}  // namespace

bool is_transition_request(std::string_view type) {
  return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

async::Task<engine::ObswsResult<json::Value>> handle_transition_request(engine::EngineRef engine, std::string type,
                                                                        json::Value data) {
  // The arguments are moved on into the inner coroutine, which then owns them; this frame keeps
  // just the running task.
  auto running = transition_request(std::move(engine), std::move(type), std::move(data));
  co_return co_await std::move(running);
}

// Kind and length fall back separately: a kind of 7 with 50 ms gives a fade of 50 ms, and a swipe
// with -1 ms gives a swipe of 300 ms. An empty string still counts as a kind and is kept.
CurrentTransition current_transition(const json::Value& state) {
  const auto& t = data_member(state, "transition");
  const auto& kind = data_member(t, "kind");
  const auto& ms = data_member(t, "ms");
  CurrentTransition out{std::string(kFallbackKind), kFallbackMs};
  if (kind.is_string()) out.kind = kind.get<std::string>();
  // Unsigned values are compared as unsigned first, so a huge one can't turn negative on the way.
  // The second branch accepts integers stored as signed when they aren't negative. 4294967295 is
  // the largest length that fits; 4294967296 and fractions such as 12.5 match neither branch and
  // leave 300.
  if (ms.is_number_unsigned() && ms.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
    out.duration_ms = static_cast<std::uint32_t>(ms.get<std::uint64_t>());
  } else if (ms.is_number_integer() && !ms.is_number_unsigned() && ms.get<std::int64_t>() >= 0 &&
             ms.get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
    out.duration_ms = static_cast<std::uint32_t>(ms.get<std::int64_t>());
  }
  return out;
}

}  // namespace corvalith::server
