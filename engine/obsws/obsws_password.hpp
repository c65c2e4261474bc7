// The obs-websocket server's password: the program makes it (the user never
// types one), and keeps only its salt and secret. One hash serves both the
// secret and the answer a client must give to a session's challenge.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "engine/error.hpp"

namespace corvalith::engine {

// No I, O, l, 0 or 1: they are easy to confuse when typed from the screen.
inline constexpr std::string_view kObswsPasswordAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
inline constexpr std::size_t kObswsPasswordLength = 24;

struct NewObswsPassword {
  std::string password;
  std::string salt;
  std::string secret;
};

// Base64 of SHA-256 over `first` then `second`, nothing between: 44 characters.
[[nodiscard]] std::string obsws_secret_hash(std::string_view first, std::string_view second);

// Fails (after the randomness error line) when the system gives no random bytes.
[[nodiscard]] std::expected<NewObswsPassword, EngineError> new_obsws_password();

// Compares every byte up to the longer length, so the time taken doesn't tell
// where two texts first differ; texts of different lengths never match.
[[nodiscard]] bool obsws_answer_matches(std::string_view given, std::string_view expected);

}  // namespace corvalith::engine
