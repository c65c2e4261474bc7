// minisign signatures of updates, checked with Ed25519 on OpenSSL: the public
// key (its key line "RW..." or the base64 text of the whole key file), the
// signature file (an untrusted comment, the signature, a trusted comment and
// the global signature over signature and trusted comment). An update is
// accepted only when both signatures verify against the configured key and
// the key ids match.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvalith::desktop {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

struct SignatureError {
  std::string message;
};
[[nodiscard]] inline const std::string& to_text(const SignatureError& e) { return e.message; }

[[nodiscard]] std::expected<MinisignKey, SignatureError> read_minisign_key(std::string_view text);

// `signature`: the signature file's text, or the base64 form of it (as a feed
// carries it).
[[nodiscard]] std::expected<void, SignatureError> verify_minisign(const MinisignKey& key,
                                                                  std::string_view signature,
                                                                  std::span<const std::uint8_t> data);

// Base64 without line breaks, spaces at its ends aside; none when the text isn't base64.
[[nodiscard]] std::optional<std::string> decode_base64_text(std::string_view text);

}  // namespace corvalith::desktop
