/*
 * Defines the JSON forms of the two sign-in records, the writers built on them, and the warning
 * that load_saved_sign_in logs when the store can't be read.
 */
#include "store/secrets/saved_sign_in.hpp"

#include "base/json/form.hpp"
#include "base/log.hpp"

namespace corvalith::store {

using json::field;

// The order here is the order written, and also the order in which a record given as an array is
// read. No field has a default, so a missing one fails the read.
CORVALITH_JSON_RECORD_FORM(Tokens, "Tokens", field("access_token", &Tokens::access_token),
                           field("refresh_token", &Tokens::refresh_token), field("expires_at", &Tokens::expires_at),
                           field("scopes", &Tokens::scopes))

CORVALITH_JSON_RECORD_FORM(KickTokens, "KickTokens", field("access_token", &KickTokens::access_token),
                           field("refresh_token", &KickTokens::refresh_token),
                           field("expires_at", &KickTokens::expires_at))

std::string tokens_to_json(const Tokens& tokens) { return json::to_text(tokens); }
std::string kick_tokens_to_json(const KickTokens& tokens) { return json::to_text(tokens); }

namespace detail {

void warn_sign_in_kept(std::string_view entry, const KeychainError& error) {
  constexpr base::LogTarget kLog{"corvalith_engine::accounts"};
  base::log_warn(kLog, "the saved sign-in couldn't be read from the keychain; it is kept error={} key={}",
                 to_text(error), entry);
}

}  // namespace detail

}  // namespace corvalith::store
