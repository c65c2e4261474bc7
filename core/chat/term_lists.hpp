// Hashed term lists: blocked terms are kept only as truncated SHA-256
// digests, and a word is tested by hashing it whole, without a plural "s",
// and in every window of 5 to N characters. Also the two repeated-letter
// reductions applied to words before they are tested.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvalith::core {

// The first 16 bytes of a SHA-256 digest, in the digest's byte order.
using TermDigest = std::array<std::uint8_t, 16>;

TermDigest sha256_128(std::string_view bytes) noexcept;

// The full 32-byte SHA-256 digest.
std::array<std::uint8_t, 32> sha256(std::string_view bytes) noexcept;

// True when the word's digest is a whole-word entry, or the word less a final
// "s" is (words of 5 or more characters), or a window of 5 to
// `max_fragment_chars` characters is a fragment entry (words of 5 or more).
bool term_in_digest_lists(std::string_view word, std::span<const TermDigest> whole_words,
                          std::span<const TermDigest> fragments, std::size_t max_fragment_chars);

// Every run of one repeated character reduced to its first character.
std::string squeeze_repeats(std::string_view text);

// As squeeze_repeats, but "g" and "o" may stay doubled (a longer run is cut
// to two).
std::string squeeze_repeats_keep_double(std::string_view text);

// The built-in lists of the harmful-content check: 30 whole words and 12
// fragments (windows up to kBuiltinFragmentChars), digests of words already
// lower-cased and squeezed to single letters.
inline constexpr std::size_t kBuiltinFragmentChars = 12;
std::span<const TermDigest> builtin_whole_word_digests() noexcept;
std::span<const TermDigest> builtin_fragment_digests() noexcept;

}  // namespace corvalith::core
