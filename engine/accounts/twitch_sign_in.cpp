/*
 * Polls Twitch until a device code is approved, refused or expired, then turns the tokens into a
 * saved account and a running connector. The loop sleeps on the engine's clock and posts a notice
 * on each way out. Finishing runs in a fixed order: validate the token, store it, build the
 * client, look the user up, save the row, start the connector, push the links. A failure ends that
 * chain and becomes the notice's detail, except in the user lookup, which is optional.
 */
#include "engine/accounts/twitch_sign_in.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "base/overload.hpp"
#include "base/try.hpp"
#include "engine/accounts/signed_in_account.hpp"
#include "engine/accounts/twitch_account.hpp"
#include "engine/bus/notice.hpp"
#include "engine/bus/studio_save_notices.hpp"
#include "engine/clock.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/links/creator_links.hpp"
#include "engine/settings/state_lock.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "store/secrets/secret_store.hpp"
#include "twitch/device_sign_in.hpp"
#include "twitch/helix_calls.hpp"

namespace corvalith::engine {

namespace {

constexpr std::string_view kNoticeKey = "account:twitch";
// Without this floor an interval of 0 would make the loop poll with no pause.
constexpr std::uint64_t kShortestIntervalS = 1;
// Caps only the interval the sign-in starts with: 120 becomes 30, but a slow-down may still take
// it to 35.
constexpr std::uint64_t kLongestStartIntervalS = 30;
constexpr std::uint64_t kSlowDownStepS = 5;
// Twitch's codes last 30 minutes; no task waits longer than that whatever Twitch says.
constexpr std::uint64_t kLongestWaitS = 1800;

void notice_with_detail(Engine& engine, NoticeLevel level, std::string message, std::string detail) {
  publish_notice(engine, Notice{.message = std::move(message),
                                .key = std::string(kNoticeKey),
                                .detail = std::move(detail),
                                .level = level});
}

}  // namespace

async::Task<EngineResult<void>> store_twitch_tokens(EngineRef engine, const twitch::Tokens& tokens) {
  // The keychain may wait on the system's service, so it is asked off the runtime.
  auto writing = run_blocking([e = engine, text = store::tokens_to_json(tokens)] {
    return e->secrets().set(store::kTwitchTokensEntry, text);
  });
  // Two failures are kept apart: one from the job itself is passed on as it is, while a refusal by
  // the keychain becomes "unavailable" below.
  CORVALITH_CO_TRY(auto written, co_await std::move(writing));
  if (!written) co_return std::unexpected(EngineError::unavailable(store::to_text(written.error())));
  co_return EngineResult<void>{};
}

async::Task<std::expected<void, std::string>> finish_twitch_sign_in(EngineRef engine, twitch::Tokens tokens) {
  const auto endpoints = twitch_endpoints(*engine);
  const connector::http::Client client(twitch_http_options(*engine));
  // Comes before anything is kept, so a refused token leaves no keychain entry and no row. Its
  // answer also gives the user id, login and scopes for the row.
  auto validating = twitch::validate_token(client, endpoints, tokens.access_token);
  auto identity = co_await std::move(validating);
  if (!identity) co_return std::unexpected(twitch::to_text(identity.error()));

  // Has to come before the tokens are moved into `save_twitch_account`.
  auto storing = store_twitch_tokens(engine, tokens);
  auto stored = co_await std::move(storing);
  if (!stored) co_return std::unexpected(to_text(stored.error()));

  auto auth = save_twitch_account(engine, std::move(tokens));
  if (!auth) co_return std::unexpected(twitch::to_text(auth.error()));
  auto helix = twitch::new_helix(std::move(*auth));
  // Without the user lookup the account still connects, named by its login.
  auto looking = twitch::current_user(helix);
  auto user = co_await std::move(looking);

  // An empty picture URL is saved as none, and a clock set before 1970 gives 0 and not a negative
  // time.
  store::ConnectedAccount row{
      .platform = "twitch",
      .user_id = identity->user_id,
      .login = identity->login,
      .display_name = user ? user->display_name : identity->login,
      .scopes = identity->scopes,
      .avatar_url = user && !user->profile_image_url.empty() ? std::optional(user->profile_image_url) : std::nullopt,
      .connected_at = std::max<std::int64_t>(engine->clock().now_unix_ms(), 0),
  };
  // Saved before the connector starts, because a later restore needs the user id in this row as
  // well as the stored tokens.
  auto saving = save_signed_in_account(engine, row);
  auto saved = co_await std::move(saving);
  if (!saved) co_return std::unexpected(to_text(saved.error()));

  start_twitch_connector(engine, identity->user_id, std::move(helix));
  {
    // The scope holds the state lock for the links push alone.
    auto locking = lock_engine_state(*engine);
    auto state_guard = co_await std::move(locking);
    auto pushing = push_creator_links(*engine);
    co_await std::move(pushing);
  }
  co_return std::expected<void, std::string>{};
}

async::Task<void> twitch_device_sign_in(EngineRef engine, TwitchDeviceSignIn sign_in) {
  Clock& clock = engine->clock();
  auto interval_s = std::clamp(sign_in.interval, kShortestIntervalS, kLongestStartIntervalS);
  // The smaller value is taken before the conversion, so a huge `expires_in` can't overflow: 600
  // gives a deadline 600,000 ms away, and 7200 is cut to 1,800,000 ms.
  const std::int64_t deadline =
      clock.steady_ms() + static_cast<std::int64_t>(std::min(sign_in.expires_in, kLongestWaitS)) * 1000;
  for (;;) {
    // Pending and slow-down answers both come back here, so each request follows a full interval.
    auto waiting = clock.sleep_until_steady_ms(clock.steady_ms() + static_cast<std::int64_t>(interval_s) * 1000);
    co_await std::move(waiting);
    // Looked at only after a wait: no request is made once the code is dead.
    if (clock.steady_ms() > deadline) {
      // Reached only past the deadline: a wait that ends exactly on it still polls once.
      post_notice(*engine, std::string(kNoticeKey), NoticeLevel::Warn,
                  "The Twitch sign-in code expired. Press Connect again.");
      co_return;
    }
    auto polling = twitch::poll_device_token(sign_in.client, sign_in.endpoints, sign_in.client_id, sign_in.device_code);
    auto poll = co_await std::move(polling);
    if (std::holds_alternative<twitch::device_poll::Pending>(poll)) continue;
    if (std::holds_alternative<twitch::device_poll::SlowDown>(poll)) {
      // The longer pace lasts for the rest of the sign-in: 1 s becomes 6 s, and 11 s after a
      // second slow-down.
      interval_s += kSlowDownStepS;
      continue;
    }
    // An error is final here: nothing is retried, and the user needs a new code.
    if (auto* failed = std::get_if<twitch::TwitchError>(&poll)) {
      notice_with_detail(*engine, NoticeLevel::Warn, "Twitch sign-in failed", twitch::to_text(*failed));
      co_return;
    }
    // The other answers have been dealt with above, so `Done` is what is left; an alternative
    // added to the variant later would make `std::get` throw here.
    auto finishing = finish_twitch_sign_in(engine, std::move(std::get<twitch::device_poll::Done>(poll).tokens));
    auto finished = co_await std::move(finishing);
    if (finished) {
      post_notice(*engine, std::string(kNoticeKey), NoticeLevel::Info, "Twitch is connected.");
    } else {
      notice_with_detail(*engine, NoticeLevel::Error, "Twitch sign-in didn't finish", std::move(finished.error()));
    }
    co_return;
  }
}

}  // namespace corvalith::engine
