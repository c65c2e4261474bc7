// The credentials of the page and of paired browsers: the per-run token, at
// most 64 paired tokens, and the pairing codes on offer with the count of
// wrong redemptions per caller. Random values come from the OS's source.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "server/pairing_failures.hpp"
#include "server/http/api_error.hpp"
#include "server/http/rate_limiter.hpp"

namespace corvalith::server {

// `bytes` random bytes as lowercase hex; stops the program with "the OS random
// number generator is unavailable" when the source fails.
std::string random_hex_token(std::size_t bytes);

struct RandomSourceError {
  std::string text;  // the system's own
};
// The same, or the source's failure for the caller to abandon its operation.
std::expected<std::string, RandomSourceError> try_random_hex_token(std::size_t bytes);

inline constexpr std::size_t kPairCodeLength = 10;
inline constexpr std::string_view kPairCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr std::chrono::seconds kPairCodeLife{120};
inline constexpr std::size_t kMaxPairCodes = 64;
inline constexpr std::size_t kMaxPairedTokens = 64;

class SessionTokenStore {
 public:
  explicit SessionTokenStore(std::string token) : token_(std::move(token)) {}

  const std::string& token() const { return token_; }
  // Compared over every byte of a candidate of equal length.
  bool valid(std::string_view candidate) const;

  // A new code, already on offer.
  std::string new_pair_code(MonoTime now);
  // Trades an offered code for a new paired token. `caller` is the client's
  // address text ("local" without one): wrong codes are counted per caller,
  // so a device that guesses cannot lock the others out.
  std::expected<std::string, ApiError> redeem(std::string_view sent, std::string_view caller, MonoTime now);

  // Tests only.
  std::size_t pending_codes() const;

 private:
  const std::string token_;
  mutable std::mutex paired_mutex_;
  std::deque<std::string> paired_;
  mutable std::mutex codes_mutex_;
  std::map<std::string, MonoTime> codes_;
  PairingFailures failures_;
};

// Constant-time equality of two texts of equal length; false for different lengths.
bool same_secret(std::string_view a, std::string_view b);

struct ShareableBase {
  std::string url;
  bool lan = false;
};

// With LAN access, "http://<this machine's LAN address>:<port>" as the route to
// the outside picks it; otherwise, or when there is none, the loopback address.
ShareableBase shareable_base_url(std::uint16_t port, bool lan_access);

}  // namespace corvalith::server
