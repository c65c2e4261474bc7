/*
 * Starts a platform sign-in and returns what the user needs to finish it. For Twitch it first
 * awaits a device code from the platform; for YouTube it prepares an authorization address without
 * awaiting anything. Either way the rest of the sign-in moves into a spawned task that owns all it
 * needs, and failures before that point come back as the call's error. Kick and Facebook always
 * end in an error here.
 */
#include "engine/accounts/connect_platform_account.hpp"

#include <limits>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/json/form.hpp"
#include "engine/accounts/twitch_account.hpp"
#include "engine/accounts/twitch_sign_in.hpp"
#include "engine/accounts/youtube_account.hpp"
#include "engine/accounts/youtube_sign_in.hpp"
#include "engine/clock.hpp"
#include "engine/env_config.hpp"
#include "twitch/device_sign_in.hpp"

namespace corvalith::engine {

namespace sign_in_start {
CORVALITH_JSON_RECORD_FORM(DeviceCode, "DeviceCode", json::field("user_code", &DeviceCode::user_code),
                           json::field("verification_url", &DeviceCode::verification_url),
                           json::field("expires_at", &DeviceCode::expires_at));
CORVALITH_JSON_RECORD_FORM(Browser, "Browser", json::field("url", &Browser::url));
}  // namespace sign_in_start
// The tag sits beside the fields of the chosen alternative: a browser start is written as "flow":
// "browser" with its "url".
CORVALITH_JSON_UNION_FORM(SignInStart, "SignInStart", json::tag("flow"), json::alt<sign_in_start::DeviceCode>("device_code"),
                          json::alt<sign_in_start::Browser>("browser"));

namespace {

// An expires_in past what milliseconds hold counts as Twitch's usual half hour.
constexpr std::uint64_t kFallbackExpiresInS = 1800;

// Turns a lifetime in seconds into a Unix time in ms: at 1,000,000 ms, a code good for 1800 s
// expires at 2,800,000. A clock before 1970 counts as 0.
std::int64_t code_expires_at(std::int64_t now_ms, std::uint64_t expires_in_s) {
  const std::uint64_t s = expires_in_s > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 1000)
                              ? kFallbackExpiresInS
                              : expires_in_s;
  return std::max<std::int64_t>(now_ms, 0) + static_cast<std::int64_t>(s) * 1000;
}

// The request must succeed before anything is spawned, so a missing set-up or a refused request
// leaves no task behind.
async::Task<EngineResult<SignInStart>> start_twitch(EngineRef engine) {
  if (!twitch_sign_in_configured(engine->env())) {
    co_return std::unexpected(
        EngineError::unavailable("This build of Corvalith has no Twitch app set up, so it can't sign in to Twitch."));
  }
  auto endpoints = twitch_endpoints(*engine);
  connector::http::Client client(twitch_http_options(*engine));
  const std::string client_id = engine->env().twitch_client_id;
  auto requesting = twitch::request_device_code(client, endpoints, client_id);
  auto code = co_await std::move(requesting);
  if (!code) co_return std::unexpected(EngineError::unavailable(twitch::to_text(code.error())));
  // Only the user's part of the answer goes to the page; the device code itself goes to the
  // sign-in task.
  sign_in_start::DeviceCode shown{code->user_code, code->verification_uri,
                                  code_expires_at(engine->clock().now_unix_ms(), code->expires_in)};
  // The client and endpoints are moved only now, after the request that used them has finished, so
  // the task goes on with the same client.
  TwitchDeviceSignIn sign_in{std::move(code->device_code), std::move(endpoints), client_id, std::move(client),
                             code->expires_in, code->interval};
  async::spawn(engine->executor(), "Twitch sign-in", twitch_device_sign_in(engine, std::move(sign_in)));
  co_return SignInStart{std::move(shown)};
}

// A plain function, as it has nothing to await; the caller returns its result directly.
EngineResult<SignInStart> start_youtube(EngineRef engine) {
  const auto& env = engine->env();
  if (!youtube_sign_in_configured(env)) {
    return std::unexpected(
        EngineError::unavailable("This build of Corvalith has no YouTube app set up, so it can't sign in to YouTube."));
  }
  auto endpoints = youtube_endpoints(*engine);
  auto pending = start_youtube_authorization(engine->executor(), endpoints, env.youtube_client_id);
  if (!pending) return std::unexpected(EngineError::unavailable(youtube::to_text(pending.error())));
  // Copied before `pending` is moved into the job, because the page needs the address while the
  // task needs the rest.
  std::string url = pending->authorization_url;
  YoutubeSignInJob job{std::move(*pending), std::move(endpoints), {env.youtube_client_id, env.youtube_client_secret}};
  async::spawn(engine->executor(), "YouTube sign-in", youtube_sign_in(engine, std::move(job)));
  return SignInStart{sign_in_start::Browser{std::move(url)}};
}

// Kick's and Facebook's sign-ins run at the maker's relay, whose link this build hasn't.
EngineError relay_sign_in_missing(const Engine& engine, core::Platform platform) {
  // Without a relay the message is about the build as a whole; with one, it names the platform
  // asked for.
  if (!has_relay(engine.env())) {
    return EngineError::unavailable("This build of Corvalith has no relay set up, so Kick, Facebook and tips can't work.");
  }
  return EngineError::unavailable("Signing in to " + std::string(core::platform_label(platform)) +
                                  " isn't in this version of Corvalith yet.");
}

}  // namespace

async::Task<EngineResult<SignInStart>> connect_platform_account(EngineRef engine, core::Platform platform) {
  switch (platform) {
    case core::Platform::Twitch: {
      auto starting = start_twitch(std::move(engine));
      co_return co_await std::move(starting);
    }
    case core::Platform::Youtube: co_return start_youtube(std::move(engine));
    case core::Platform::Kick:
    case core::Platform::Facebook: co_return std::unexpected(relay_sign_in_missing(*engine, platform));
    default: break;
  }
  // Reached by platforms that have no sign-in, and reported as invalid rather than unavailable
  // since trying later can't help.
  co_return std::unexpected(EngineError::invalid("That isn't a platform you can sign in to."));
}

}  // namespace corvalith::engine
