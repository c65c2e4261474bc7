#include "store/ids.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/time.hpp"

namespace corvalith::store {

namespace {

constexpr char kCrockford[] = "0123456789abcdefghjkmnpqrstvwxyz";

// Fills `out` from the kernel's random source; failing is a fault of the
// machine that no caller can handle.
void os_random(void* out, std::size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  while (n > 0) {
    const ssize_t got = ::getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::fputs("the OS random number generator is unavailable\n", stderr);
      std::abort();
    }
    p += got;
    n -= static_cast<std::size_t>(got);
  }
}

// The calling thread's generator: bytes of the kernel's source, drawn in
// blocks so that an id costs no system call most of the time.
struct ThreadRandom {
  unsigned char buf[512];
  std::size_t used = sizeof buf;

  void take(void* out, std::size_t n) {
    if (used + n > sizeof buf) {
      os_random(buf, sizeof buf);
      used = 0;
    }
    std::memcpy(out, buf + used, n);
    std::memset(buf + used, 0, n);
    used += n;
  }
};

}  // namespace

std::string ulid_text(std::uint64_t unix_ms, std::uint16_t random_high, std::uint64_t random_low) {
  // 128 bits: time (48) | random high (16) | random low (64).
  const unsigned __int128 v = (static_cast<unsigned __int128>((unix_ms & 0xFFFFFFFFFFFFULL) << 16 | random_high) << 64) |
                              random_low;
  std::string out(26, '0');
  for (int k = 0; k < 26; ++k) {
    const int shift = 125 - 5 * k;  // the first character holds the top 3 bits
    const unsigned digit = shift >= 0 ? static_cast<unsigned>((v >> shift) & 0x1F) : 0;
    out[static_cast<std::size_t>(k)] = kCrockford[k == 0 ? (digit & 0x07) : digit];
  }
  return out;
}

std::string new_ulid() {
  thread_local ThreadRandom rng;
  std::uint16_t high = 0;
  std::uint64_t low = 0;
  rng.take(&high, sizeof high);
  rng.take(&low, sizeof low);
  return ulid_text(static_cast<std::uint64_t>(base::now_unix_ms()), high, low);
}

std::string random_hex_id() {
  unsigned char bytes[16];
  os_random(bytes, sizeof bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

}  // namespace corvalith::store
