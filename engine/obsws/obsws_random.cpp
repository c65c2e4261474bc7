/*
 * Fetches 32 random bytes from OpenSSL, or logs its error code and returns nothing.
 */
#include "engine/obsws/obsws_random.hpp"

#include <openssl/err.h>
#include <openssl/rand.h>

#include "base/log.hpp"

namespace corvalith::engine {

std::optional<ObswsRandom> obsws_random_bytes() {
  ObswsRandom out{};
  // Only 1 means success; on any other result the buffer must not be used as randomness.
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    constexpr base::LogTarget kLog{"corvalith_engine::obsws"};
    base::log_error(kLog, "no system randomness for obs-websocket error={}", ERR_get_error());
    return std::nullopt;
  }
  return out;
}

}  // namespace corvalith::engine
