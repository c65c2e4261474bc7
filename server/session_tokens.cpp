/*
 * Makes and checks the tokens that open a session, and works out a base address to share.
 * new_pair_code puts a short code on offer; redeem takes it off again and, if it is still fresh,
 * swaps it for a long random token, which valid then accepts beside the store's own token. Codes
 * and paired tokens have separate mutexes, and no method here holds both at once. Randomness comes
 * from the system, and where no error can be returned its failure ends the process.
 */
#include "server/session_tokens.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <cstdlib>
#include <vector>

#include <fmt/core.h>

#include "base/log.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::server {

namespace {

constexpr base::LogTarget kLog{"corvalith_server"};

// The system's error when the source fails.
std::optional<RandomSourceError> fill_random(std::uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  // getrandom may deliver fewer bytes than asked, so the loop continues from where it stopped.
  while (done < n) {
    const ssize_t got = getrandom(out + done, n - done, 0);
    if (got < 0 && errno == EINTR) continue;
    // errno is meaningful only after a negative result. A result of 0 is reported as EIO, since
    // retrying it could loop forever.
    if (got <= 0) return RandomSourceError{std::strerror(got < 0 ? errno : EIO)};
    done += static_cast<std::size_t>(got);
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::string, RandomSourceError> try_random_hex_token(std::size_t bytes) {
  std::vector<std::uint8_t> raw(bytes);
  if (auto failed = fill_random(raw.data(), raw.size())) return std::unexpected(std::move(*failed));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (std::uint8_t b : raw) {
    // High half first, so byte 0xA7 becomes "a7" and the text is twice as long as the byte count.
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// For callers with no way to handle an error: it aborts rather than return a token that is not
// random.
std::string random_hex_token(std::size_t bytes) {
  auto token = try_random_hex_token(bytes);
  if (!token) {
    base::log_error(kLog, "the OS random number generator is unavailable");
    std::abort();
  }
  return std::move(*token);
}

bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Volatile, so the optimiser cannot stop at the first difference.
  volatile unsigned char diff = 0;
  // Collects the differing bits of all positions; the result is 0 only if every byte matched.
  for (std::size_t k = 0; k < a.size(); ++k) diff = diff | static_cast<unsigned char>(a[k] ^ b[k]);
  return diff == 0;
}

bool SessionTokenStore::valid(std::string_view candidate) const {
  if (same_secret(candidate, token_)) return true;
  std::lock_guard lock(paired_mutex_);
  bool found = false;
  // Written with |= so that same_secret runs for every token; a || would skip the rest after a
  // match.
  for (const auto& t : paired_) found |= same_secret(candidate, t);
  return found;
}

std::string SessionTokenStore::new_pair_code(MonoTime now) {
  std::uint8_t raw[kPairCodeLength];
  if (fill_random(raw, sizeof raw)) {
    base::log_error(kLog, "the OS random number generator is unavailable");
    std::abort();
  }
  std::string code;
  for (std::uint8_t b : raw) code += kPairCodeAlphabet[b % kPairCodeAlphabet.size()];

  std::lock_guard lock(codes_mutex_);
  // Expired codes go first, so that they don't push out live ones when the cap is applied below.
  std::erase_if(codes_, [&](const auto& entry) { return now - entry.second >= kPairCodeLife; });
  // Trims to one below the cap, leaving room for the code added next.
  while (codes_.size() > kMaxPairCodes - 1) {
    auto oldest = codes_.begin();
    for (auto it = codes_.begin(); it != codes_.end(); ++it) {
      if (it->second < oldest->second) oldest = it;
    }
    codes_.erase(oldest);
  }
  codes_[code] = now;
  return code;
}

std::expected<std::string, ApiError> SessionTokenStore::redeem(std::string_view sent, std::string_view caller,
                                                               MonoTime now) {
  // Comes before any lookup, so a locked caller cannot use up a code, even a correct one.
  if (failures_.locked(caller, now)) return std::unexpected(rate_limited_error(60));
  std::string code(base::trim(sent));
  for (char& c : code) {
    // Only ASCII letters change: " ab3 " is trimmed and becomes "AB3".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  std::optional<MonoTime> offered;
  {
    std::lock_guard lock(codes_mutex_);
    // Every code on offer is compared in full, so the time taken tells nothing
    // about how near a guess came.
    auto match = codes_.end();
    for (auto it = codes_.begin(); it != codes_.end(); ++it) {
      if (same_secret(code, it->first)) match = it;
    }
    if (match != codes_.end()) {
      offered = match->second;
      // Removed under the same lock as the lookup, so two callers cannot both redeem one code. An
      // expired match is removed too.
      codes_.erase(match);
    }
  }
  // The same limit as in new_pair_code: a code aged exactly kPairCodeLife has expired.
  if (offered && now - *offered < kPairCodeLife) {
    // 32 bytes give a token of 64 hex digits.
    std::string token = random_hex_token(32);
    std::lock_guard lock(paired_mutex_);
    while (paired_.size() > kMaxPairedTokens - 1) paired_.pop_front();
    // The newest goes to the back and the cap drops from the front, so the longest-paired token
    // stops working first.
    paired_.push_back(token);
    return token;
  }
  failures_.note_failure(caller, now);
  return std::unexpected(api_error(401, "bad_code", "That code is wrong or expired.",
                                   "Make a new link in the app: Settings → Open in browser."));
}

std::size_t SessionTokenStore::pending_codes() const {
  std::lock_guard lock(codes_mutex_);
  // Expired codes are not swept here, so they may still be counted.
  return codes_.size();
}

// Every failure on the way falls back to the loopback address, with the flag false.
ShareableBase shareable_base_url(std::uint16_t port, bool lan_access) {
  ShareableBase loopback{fmt::format("http://127.0.0.1:{}", port), false};
  if (!lan_access) return loopback;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return loopback;
  // Connecting a datagram socket sends nothing: it only picks the local
  // address of the route the system would use (a documentation address).
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9);
  ::inet_pton(AF_INET, "192.0.2.1", &to.sin_addr);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0;
  ::close(fd);
  if (!ok) return loopback;
  const std::uint32_t ip = ntohl(local.sin_addr.s_addr);
  if (ip == 0 || (ip >> 24) == 127) return loopback;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
  return ShareableBase{fmt::format("http://{}:{}", text, port), true};
}

}  // namespace corvalith::server
