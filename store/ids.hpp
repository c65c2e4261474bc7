// Record identifiers: ULIDs in lower case for record ids, and 32 hex
// characters of operating-system randomness for tokens that must not be
// guessable. Both may run on any thread.
#pragma once

#include <cstdint>
#include <string>

namespace corvalith::store {

// 26 characters: 48 bits of Unix milliseconds, then 80 random bits.
std::string new_ulid();

// The ULID text of a given time and random part (high 16 bits, low 64 bits).
std::string ulid_text(std::uint64_t unix_ms, std::uint16_t random_high, std::uint64_t random_low);

// 32 lowercase hex characters from 16 random bytes of the operating system.
std::string random_hex_id();

}  // namespace corvalith::store
