/*
 * Works out from a RIST address's options and key what encrypts the stream, which profile carries
 * it and whether the settings agree. The passphrase comes first, because having one is enough to
 * select the main profile, and the checks ask the same two functions that answer those questions.
 * No state is kept between calls.
 */
#include "golive/direct/rist_options.hpp"

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::golive {
namespace {

// Counted in bytes, so a letter of two UTF-8 bytes uses two of them. The refusal in
// check_rist_options spells the number out again and must change with it.
constexpr std::size_t kMaxPassphraseBytes = 127;

bool has_username(const DirectTarget& t) {
  const std::string* u = query_option(t, "username");
  return u != nullptr && !u->empty();
}

bool simple_profile_named(const DirectTarget& t) {
  const std::string* p = query_option(t, "profile");
  return p != nullptr && (*p == "0" || base::ascii_lower(*p) == "simple");
}

}  // namespace

std::optional<std::string> rist_passphrase(std::string_view key, const DirectTarget& t) {
  const std::string* secret = query_option(t, "secret");
  // With a username the key is the login's password, so it never becomes the passphrase: key "abc"
  // gives none here without a secret, but gives "abc" when there is no username.
  if (has_username(t)) {
    if (secret != nullptr && !secret->empty()) return *secret;
    return std::nullopt;
  }
  const std::string_view trimmed = base::trim(key);
  if (!trimmed.empty()) return std::string(trimmed);
  if (secret != nullptr && !secret->empty()) return *secret;
  return std::nullopt;
}

bool rist_uses_main_profile(std::string_view key, const DirectTarget& t) {
  if (rist_passphrase(key, t)) return true;
  if (has_username(t)) return true;
  const std::string* p = query_option(t, "profile");
  return p != nullptr && (*p == "1" || base::ascii_lower(*p) == "main");
}

std::expected<void, std::string> check_rist_options(std::string_view key, const DirectTarget& t) {
  if (const std::string* p = query_option(t, "profile")) {
    const std::string lower = base::ascii_lower(*p);
    if (lower != "0" && lower != "1" && lower != "main" && lower != "simple") {
      return std::unexpected("Corvalith sends RIST's simple (profile=0) or main (profile=1) profile, not profile=" + *p +
                             ".");
    }
  }
  if (has_username(t)) {
    if (base::trim(key).empty()) return std::unexpected(std::string("A RIST username needs its password: put it in the key."));
    if (simple_profile_named(t)) return std::unexpected(std::string("A RIST login needs the main profile: leave profile=0 out."));
  }
  if (const std::string* aes = query_option(t, "aes-type"); aes && *aes != "128" && *aes != "256") {
    return std::unexpected("RIST's aes-type is 128 or 256, not " + *aes + ".");
  }
  const auto passphrase = rist_passphrase(key, t);
  if (passphrase && passphrase->size() > kMaxPassphraseBytes) {
    return std::unexpected(std::string("A RIST passphrase is at most 127 letters long."));
  }
  // A key alone is enough to get here, since without a username it is the passphrase.
  if (simple_profile_named(t) && passphrase) {
    return std::unexpected(std::string(
        "RIST's simple profile can't be encrypted: leave profile=0 out to send the main profile with the passphrase."));
  }
  // A missing profile option counts as simple when nothing else selects main: without options or
  // key, port 5000 passes and 5001 is refused.
  if (!rist_uses_main_profile(key, t) && t.port % 2 != 0) {
    return std::unexpected(std::string("RIST's simple profile sends to an even port (the next one is for reports)."));
  }
  return {};
}

}  // namespace corvalith::golive
