/*
 * Carries a browser sign-in from an open loopback listener to a running connector.
 * start_youtube_authorization binds the port first, because the redirect address contains it, and
 * returns the listener with the address, verifier and state that belong together. youtube_sign_in
 * then waits for the callback, closes the listener, exchanges the code and hands the tokens to
 * finish_youtube_sign_in, which stores them, looks up the channel and saves the row. Failures up
 * to the exchange are published as warnings and later ones as errors, under the same notice key as
 * success.
 */
#include "engine/accounts/youtube_sign_in.hpp"

#include <array>
#include <utility>
#include <variant>

#include "base/async/first_of.hpp"
#include "base/json/json.hpp"
#include "base/try.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/accounts/sign_in_reply.hpp"
#include "engine/accounts/signed_in_account.hpp"
#include "engine/accounts/youtube_account.hpp"
#include "engine/bus/notice.hpp"
#include "engine/clock.hpp"
#include "engine/env_config.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/links/creator_links.hpp"
#include "engine/settings/state_lock.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "store/secrets/secret_store.hpp"
#include "youtube/api/channel_lookup.hpp"
#include "youtube/sign_in/google_sign_in.hpp"

namespace corvalith::engine {

namespace {

constexpr std::string_view kNoticeKey = "account:youtube";

void notice(Engine& engine, NoticeLevel level, std::string message, std::string detail) {
  publish_notice(engine, Notice{.message = std::move(message),
                                .key = std::string(kNoticeKey),
                                .detail = std::move(detail),
                                .level = level});
}

// The text of the request's first read; empty when nothing came in time or the read failed.
async::Task<std::string> first_read(Clock& clock, golive::ByteStream& connection) {
  // Owned by this frame and by the read coroutine together, so the bytes stay valid for whichever
  // of the two lasts longer.
  auto buffer = std::make_shared<std::array<std::uint8_t, kLoopbackReadLimit>>();
  auto reading = [](golive::ByteStream& c, std::shared_ptr<std::array<std::uint8_t, kLoopbackReadLimit>> b)
      -> async::Task<std::size_t> {
    auto read = co_await c.read_some(std::span<std::uint8_t>(b->data(), b->size()));
    co_return read ? *read : 0;
  };
  // The limit is set anew for each connection: at steady time 10'000 the timer fires at 15'000.
  auto race = async::first_of(reading(connection, buffer),
                              clock.sleep_until_steady_ms(clock.steady_ms() + kLoopbackReadWaitMs));
  auto got = co_await std::move(race);
  // Index 0 is the read and index 1 the timer, so a timeout gives a length of 0 and an empty text.
  const std::size_t n = got.index() == 0 ? std::get<0>(got) : 0;
  co_return std::string(reinterpret_cast<const char*>(buffer->data()), n);
}

// Takes requests until one on the callback decides the sign-in: the code or the failure.
async::Task<std::expected<std::string, youtube::YoutubeError>> await_callback(Clock& clock,
                                                                             golive::LoopbackListener& listener,
                                                                             const std::string& state) {
  // Set once, outside the loop: requests that decide nothing don't restart the five minutes. A
  // wait begun at 10'000 has the deadline 310'000 for each accept.
  const std::int64_t deadline = clock.steady_ms() + kYoutubeBrowserWaitMs;
  for (;;) {
    auto race = async::first_of(listener.accept(), clock.sleep_until_steady_ms(deadline));
    auto got = co_await std::move(race);
    if (got.index() == 1) {
      co_return std::unexpected(youtube::YoutubeError::Message{"Signing in to YouTube timed out. Press Connect again."});
    }
    auto accepted = std::move(std::get<0>(got));
    // A failed accept ends the sign-in; it isn't tried again.
    if (!accepted) co_return std::unexpected(youtube::YoutubeError::Unreachable{accepted.error().message()});
    auto connection = std::move(*accepted);
    auto reading = first_read(clock, *connection);
    const std::string request = co_await std::move(reading);
    // The answer holds the status and sentence for the browser and, if the request decides the
    // sign-in, an outcome with the code or an error. A request for "/favicon.ico" has no outcome,
    // so the loop accepts the next connection.
    auto answer = youtube::read_google_callback(request, state);
    // What the browser shows never changes the outcome.
    auto replying = write_sign_in_reply(*connection, answer.status, answer.sentence);
    (void)co_await std::move(replying);
    // Checked after the reply is written, so the browser gets its page for the deciding request as
    // well.
    if (answer.outcome) co_return std::move(*answer.outcome);
  }
}

// Keychain to notice; a failure's text for the "didn't finish" notice.
async::Task<std::expected<void, std::string>> finish_youtube_sign_in(EngineRef engine, youtube::YoutubeTokens tokens) {
  // The text is made now because the tokens are moved into the client further down.
  auto writing = run_blocking([e = engine, text = json::to_text(tokens)] {
    return e->secrets().set(store::kYoutubeTokensEntry, text);
  });
  auto written = co_await std::move(writing);
  // The outer error is the blocking job's own, the inner one comes from the secret store; either
  // ends the sign-in before the client is built.
  if (!written) co_return std::unexpected(to_text(written.error()));
  if (!*written) co_return std::unexpected(store::to_text(written->error()));

  // The client's sink writes renewed tokens to the same keychain entry that was just filled.
  auto api = make_youtube_api(engine, std::move(tokens));
  if (!api) co_return std::unexpected(youtube::to_text(api.error()));
  auto looking = youtube::lookup_youtube_channel(*api);
  auto channel = co_await std::move(looking);
  if (!channel) co_return std::unexpected(youtube::to_text(channel.error()));

  // The scopes recorded are the two the sign-in asks for, not a list read from Google's reply. A
  // channel without a handle gets an empty login, which the next start tries to fill.
  store::ConnectedAccount row{
      .platform = "youtube",
      .user_id = channel->id,
      .login = channel->handle.value_or(""),
      .display_name = channel->title,
      .scopes = {std::string(youtube::kSignInScopes[0]), std::string(youtube::kSignInScopes[1])},
      .avatar_url = channel->avatar_url,
      .connected_at = engine->clock().now_unix_ms(),
  };
  // The row, the connector and the links change as one with respect to other holders of the lock.
  auto locking = lock_engine_state(*engine);
  // The lookup is over by now, so the lock isn't held across it. The guard lasts until the return,
  // which puts the success notice after the row, connector and links.
  auto state_guard = co_await std::move(locking);
  auto saving = save_signed_in_account(engine, std::move(row));
  auto saved = co_await std::move(saving);
  if (!saved) co_return std::unexpected(to_text(saved.error()));
  // The row holds the details just looked up: no refresh need ask again.
  engine->connectors().settle_youtube();
  // Reached only with the row saved; a failed save returns above and leaves the connector map as
  // it was.
  start_youtube_connector(engine, std::move(*api));
  auto pushing = push_creator_links(*engine);
  co_await std::move(pushing);
  notice(*engine, NoticeLevel::Info, "YouTube is connected", "Chat shows up whenever you're live there.");
  co_return std::expected<void, std::string>{};
}

}  // namespace

std::expected<PendingYoutubeSignIn, youtube::YoutubeError> start_youtube_authorization(
    const async::Executor& executor, const youtube::YoutubeEndpoints& endpoints, std::string_view client_id) {
  // Port 0 lets the system pick a free port, which is read back below for the redirect address.
  auto bound = golive::bind_loopback(executor, 0);
  if (!bound) return std::unexpected(youtube::YoutubeError::Unreachable{bound.error().message()});
  const auto port = bound->port();
  if (!port || *port == 0) return std::unexpected(youtube::YoutubeError::Unreachable{"the listener's port is unknown"});
  std::string redirect_uri = "http://127.0.0.1:" + std::to_string(*port) + "/callback";
  // The argument counts bytes: at four characters for three bytes, 48 give the 64-character
  // verifier and 24 the 32-character state. PKCE allows verifiers of 43 to 128 characters.
  auto verifier = youtube::random_url_token(48);
  if (!verifier) return std::unexpected(std::move(verifier.error()));
  auto state = youtube::random_url_token(24);
  if (!state) return std::unexpected(std::move(state.error()));
  // Only the challenge derived from the verifier goes into the address. The verifier itself is
  // first sent with the code, where Google checks that the two match.
  auto url = youtube::youtube_authorization_url(endpoints.auth_url, client_id, redirect_uri,
                                                youtube::pkce_challenge(*verifier), *state);
  // The listener closes with `bound` when the address is refused.
  if (!url) return std::unexpected(std::move(url.error()));
  // The redirect address is kept because the exchange has to repeat exactly the one the browser
  // was given.
  return PendingYoutubeSignIn{std::move(*bound), std::move(*url), std::move(redirect_uri), std::move(*verifier),
                              std::move(*state)};
}

// The job is taken by value: its listener and state live in this coroutine's frame while
// await_callback borrows them by reference.
async::Task<void> youtube_sign_in(EngineRef engine, YoutubeSignInJob job) {
  auto waiting = await_callback(engine->clock(), job.pending.listener, job.pending.state);
  auto code = co_await std::move(waiting);
  // No further browser is taken once the callback decided.
  job.pending.listener.close();
  if (!code) {
    notice(*engine, NoticeLevel::Warn, "YouTube sign-in failed", youtube::to_text(code.error()));
    co_return;
  }
  const auto client = youtube::youtube_http_client(engine->env().ca_bundle);
  auto exchanging = youtube::exchange_youtube_code(client, job.endpoints, job.app, std::move(*code),
                                                   job.pending.redirect_uri, job.pending.code_verifier);
  auto tokens = co_await std::move(exchanging);
  if (!tokens) {
    notice(*engine, NoticeLevel::Warn, "YouTube sign-in failed", youtube::to_text(tokens.error()));
    co_return;
  }
  auto finishing = finish_youtube_sign_in(engine, std::move(*tokens));
  auto finished = co_await std::move(finishing);
  // Google has already handed out tokens here, so this covers storing them, the channel lookup and
  // saving the row. Success has published its own notice inside finish_youtube_sign_in.
  if (!finished) notice(*engine, NoticeLevel::Error, "YouTube sign-in didn't finish", std::move(finished.error()));
}

}  // namespace corvalith::engine
