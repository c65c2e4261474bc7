// Google's sign-in for a program on this computer (an authorization code with a
// proof key, the browser sent back to a loopback address): the random values,
// the address the browser opens, the reading of the request the browser comes
// back with, and the exchange of the code for tokens. The engine owns the
// listener and what is kept of a sign-in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "connector/http/http_client.hpp"
#include "youtube/youtube_api.hpp"
#include "youtube/youtube_error.hpp"

namespace corvalith::youtube {

// Managing the broadcasts and chat, then reading the channel.
inline constexpr std::array<std::string_view, 2> kSignInScopes = {
    "https://www.googleapis.com/auth/youtube.force-ssl",
    "https://www.googleapis.com/auth/youtube.readonly",
};

// `bytes` from the system's random source as unpadded base64url (48 give 64
// characters, 24 give 32).
[[nodiscard]] std::expected<std::string, YoutubeError> random_url_token(std::size_t bytes);

// The S256 challenge: the unpadded base64url SHA-256 of the verifier's text.
[[nodiscard]] std::string pkce_challenge(std::string_view verifier);

// The authorization address with the sign-in's nine query pairs after any
// query it has; "YouTube sent something unexpected: ..." when it isn't an
// absolute address.
[[nodiscard]] std::expected<std::string, YoutubeError> youtube_authorization_url(std::string_view auth_url,
                                                                                 std::string_view client_id,
                                                                                 std::string_view redirect_uri,
                                                                                 std::string_view challenge,
                                                                                 std::string_view state);

// What to answer one request on the loopback listener and what it decides:
// nothing (a stray request: keep waiting), the code, or the sign-in's failure.
struct CallbackReading {
  std::uint16_t status = 404;
  std::string sentence;  // the page the browser shows
  std::optional<std::expected<std::string, YoutubeError>> outcome;
};

// `request` is the text of the request's first read.
[[nodiscard]] CallbackReading read_google_callback(std::string_view request, std::string_view expected_state);

// The code and the verifier for tokens; an answer without a refresh token
// fails with "Google didn't grant offline access.".
[[nodiscard]] async::Task<std::expected<YoutubeTokens, YoutubeError>> exchange_youtube_code(
    const connector::http::Client& client, const YoutubeEndpoints& endpoints, const YoutubeApp& app,
    std::string code, std::string redirect_uri, std::string verifier);

}  // namespace corvalith::youtube
