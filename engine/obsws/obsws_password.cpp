/*
 * Makes the server password and checks what clients send back. new_obsws_password draws random
 * bytes twice, once for the password and once for the salt, and ties the two together through
 * obsws_secret_hash. If either draw fails, the caller gets an error and no half-made password.
 */
#include "engine/obsws/obsws_password.hpp"

#include <algorithm>
#include <cstdint>

#include "base/text/base64.hpp"
#include "core/chat/term_lists.hpp"
#include "engine/obsws/obsws_random.hpp"

namespace corvalith::engine {

std::string obsws_secret_hash(std::string_view first, std::string_view second) {
  std::string joined;
  joined.reserve(first.size() + second.size());
  joined.append(first).append(second);
  const auto digest = core::sha256(joined);
  // The length is passed along because a digest may hold zero bytes, which would end a C string
  // early.
  return base::encode_base64(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::expected<NewObswsPassword, EngineError> new_obsws_password() {
  const auto failed = [] {
    return std::unexpected(EngineError::invalid("This computer gave no secure randomness for a password: try again."));
  };
  const auto password_bytes = obsws_random_bytes();
  if (!password_bytes) return failed();
  NewObswsPassword made;
  for (std::size_t k = 0; k < kObswsPasswordLength; ++k) {
    // The remainder picks one of the 57 characters: byte 60 gives 60 % 57 = 3, which is 'D'. The
    // password length must stay within the 32 bytes drawn.
    made.password += kObswsPasswordAlphabet[(*password_bytes)[k] % kObswsPasswordAlphabet.size()];
  }
  const auto salt_bytes = obsws_random_bytes();
  if (!salt_bytes) return failed();
  made.salt = base::encode_base64(std::string_view(reinterpret_cast<const char*>(salt_bytes->data()), salt_bytes->size()));
  // The salt is hashed as its Base64 text, not as raw bytes, and after the password; another order
  // gives another secret.
  made.secret = obsws_secret_hash(made.password, made.salt);
  return made;
}

bool obsws_answer_matches(std::string_view given, std::string_view expected) {
  const std::size_t longest = std::max(given.size(), expected.size());
  // Missing positions read as 0 below, so without this start value "a" would match "a" followed by
  // a zero byte.
  std::uint8_t differ = given.size() == expected.size() ? 0 : 1;
  for (std::size_t k = 0; k < longest; ++k) {
    const auto a = static_cast<std::uint8_t>(k < given.size() ? given[k] : 0);
    const auto b = static_cast<std::uint8_t>(k < expected.size() ? expected[k] : 0);
    differ = static_cast<std::uint8_t>(differ | (a ^ b));
  }
  return differ == 0;
}

}  // namespace corvalith::engine
