/*
 * Folds five fields, in order, into one 64-bit hash and writes it as a row id. The constants, the
 * field order and the separator all shape the result, so changing one of them gives already
 * imported rows new ids.
 */
#include "twitch/row_fingerprint.hpp"

#include <fmt/format.h>

namespace corvalith::twitch {

namespace {

constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kPrime = 0x100000001b3ULL;

void mix_field(std::uint64_t& hash, std::string_view bytes) {
  for (const char ch : bytes) {
    // Where `char` is signed, a byte above 0x7F would otherwise sign-extend and flip the upper
    // bits of the hash.
    hash ^= static_cast<unsigned char>(ch);
    hash *= kPrime;
  }
  hash ^= 0x1F;
  hash *= kPrime;
}

}  // namespace

std::string fnv_row_id(std::int64_t a, std::string_view b, std::int64_t c, std::string_view d,
                       std::optional<std::string_view> e) {
  std::uint64_t hash = kOffsetBasis;
  mix_field(hash, std::to_string(a));
  mix_field(hash, b);
  mix_field(hash, std::to_string(c));
  mix_field(hash, d);
  mix_field(hash, e.value_or(std::string_view()));
  return fmt::format("h{:016x}", hash);
}

}  // namespace corvalith::twitch
