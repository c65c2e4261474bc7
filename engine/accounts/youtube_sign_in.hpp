// Signing in to YouTube through the browser: a listener on this computer's
// loopback address waits for Google to send the browser back, the code is
// exchanged for tokens kept in the keychain entry "youtube-tokens", the
// channel is looked up, its account row saved and its connector started. The
// outcome reaches the page as a notice with the key "account:youtube".
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "golive/conn/tcp_sockets.hpp"
#include "youtube/youtube_api.hpp"
#include "youtube/youtube_error.hpp"

namespace corvalith::engine {

// How long the browser has to come back, and to send its request once connected.
inline constexpr std::int64_t kYoutubeBrowserWaitMs = 300'000;
inline constexpr std::int64_t kLoopbackReadWaitMs = 5'000;
inline constexpr std::size_t kLoopbackReadLimit = 8192;

// A prepared sign-in; dropping it closes the listener.
struct PendingYoutubeSignIn {
  golive::LoopbackListener listener;
  std::string authorization_url;  // what the browser opens
  std::string redirect_uri;       // "http://127.0.0.1:<port>/callback"
  std::string code_verifier;      // 64 characters
  std::string state;              // 32 characters
};

// Binds 127.0.0.1 on a port the system picks and builds the address with a
// new verifier and state.
[[nodiscard]] std::expected<PendingYoutubeSignIn, youtube::YoutubeError> start_youtube_authorization(
    const async::Executor& executor, const youtube::YoutubeEndpoints& endpoints, std::string_view client_id);

struct YoutubeSignInJob {
  PendingYoutubeSignIn pending;
  youtube::YoutubeEndpoints endpoints;
  youtube::YoutubeApp app;
};

// Ends by itself: signed in, failed, or the browser didn't come back in time
// (on the engine's clock).
[[nodiscard]] async::Task<void> youtube_sign_in(EngineRef engine, YoutubeSignInJob job);

}  // namespace corvalith::engine
