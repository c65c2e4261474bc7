// Sign-ins kept between runs: one credential-store entry per platform holding
// a compact JSON record. Loading tells three outcomes apart: the record,
// nothing (no entry, or one that doesn't read), and kept (the store can't be
// read now; the entry stays for a later start). No member of a record is ever
// logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/json.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::store {

inline constexpr std::string_view kTwitchTokensEntry = "twitch-tokens";
inline constexpr std::string_view kYoutubeTokensEntry = "youtube-tokens";
inline constexpr std::string_view kKickTokensEntry = "kick-tokens";
inline constexpr std::string_view kFacebookPageEntry = "facebook-page";
// A sign-in record is a few hundred bytes; a bigger entry is not one of ours.
inline constexpr std::size_t kSavedSignInLimit = 64 * 1024;

// The Twitch sign-in; every member is required.
struct Tokens {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_at = 0;  // Unix ms
  std::vector<std::string> scopes;
  bool operator==(const Tokens&) const = default;
};
CORVALITH_JSON_RECORD(Tokens);

struct KickTokens {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_at = 0;  // Unix ms
  bool operator==(const KickTokens&) const = default;
};
CORVALITH_JSON_RECORD(KickTokens);

[[nodiscard]] std::string tokens_to_json(const Tokens& tokens);
[[nodiscard]] std::string kick_tokens_to_json(const KickTokens& tokens);

// The store could not be read; the entry is left as it is.
struct SignInKept {
  friend bool operator==(const SignInKept&, const SignInKept&) = default;
};

template <class T>
using SavedSignIn = std::variant<std::optional<T>, SignInKept>;

namespace detail {
void warn_sign_in_kept(std::string_view entry, const KeychainError& error);
}  // namespace detail

template <class T>
[[nodiscard]] SavedSignIn<T> load_saved_sign_in(const SecretStore& secrets, std::string_view entry) {
  auto text = secrets.get(entry);
  if (!text) {
    detail::warn_sign_in_kept(entry, text.error());
    return SignInKept{};
  }
  if (!*text || (*text)->size() > kSavedSignInLimit) return std::optional<T>{};
  // A record that doesn't read counts as none and stays until the next sign-in
  // replaces it; its text may hold secrets, so the error isn't logged.
  auto record = json::from_text<T>(**text);
  if (!record) return std::optional<T>{};
  return std::optional<T>{std::move(*record)};
}

}  // namespace corvalith::store
