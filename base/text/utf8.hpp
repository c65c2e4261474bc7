// UTF-8 decoding, validation and repair, and lengths in characters.
// A character is a Unicode scalar value. Ill-formed input never makes these
// read past the end: each maximal ill-formed subpart reads as one U+FFFD,
// the same substitution ICU and browsers use, so counts and cuts agree with
// what `to_valid_utf8` would produce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace corvalith::base {

inline constexpr char32_t kReplacementChar = U'\uFFFD';

// One decoding step. `size` is the number of bytes taken, 0 only at the end.
struct Utf8Step {
  char32_t scalar = kReplacementChar;
  std::uint32_t size = 0;
  bool valid = false;
};

namespace detail {
Utf8Step decode_utf8_multibyte(std::string_view text, std::size_t pos) noexcept;
}  // namespace detail

// Decodes the character that starts at byte `pos`; an ill-formed subpart gives
// U+FFFD, `valid` false and the subpart's length (at least 1). ASCII is taken
// inline: chat lines, names and most other texts are mostly ASCII, and loops
// over every character of them should not pay for a call per byte.
inline Utf8Step decode_utf8(std::string_view text, std::size_t pos) noexcept {
  if (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) return {b, 1, true};
  }
  return detail::decode_utf8_multibyte(text, pos);
}

bool valid_utf8(std::string_view text) noexcept;

// The text with every ill-formed subpart replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// Appends the UTF-8 form of `c`; a surrogate or a value above U+10FFFF
// appends U+FFFD.
void append_utf8(std::string& out, char32_t c);

std::string chars_to_text(std::span<const char32_t> chars);
std::u32string text_to_chars(std::string_view text);

// Number of characters. On well-formed text this is the number of bytes that
// are not continuation bytes.
std::size_t count_chars(std::string_view text) noexcept;

// The first n characters of text, as a view into it (all of it when shorter).
// A cut never splits a character.
std::string_view take_chars(std::string_view text, std::size_t n) noexcept;

// The characters of a text, for range-for: `for (char32_t c : Utf8Chars{t})`.
// The iterator also tells where the current character lies in the text.
class Utf8Chars {
 public:
  class Iterator {
   public:
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using reference = char32_t;
    using pointer = void;
    using iterator_category = std::input_iterator_tag;
    using iterator_concept = std::forward_iterator_tag;

    Iterator() = default;

    char32_t operator*() const noexcept { return step_.scalar; }
    Iterator& operator++() noexcept {
      pos_ += step_.size;
      step_ = decode_utf8(text_, pos_);
      return *this;
    }
    Iterator operator++(int) noexcept {
      Iterator old = *this;
      ++*this;
      return old;
    }

    std::size_t offset() const noexcept { return pos_; }
    std::size_t size() const noexcept { return step_.size; }
    bool valid() const noexcept { return step_.valid; }

    friend bool operator==(const Iterator& a, const Iterator& b) noexcept {
      return a.pos_ == b.pos_;
    }

   private:
    friend class Utf8Chars;
    Iterator(std::string_view text, std::size_t pos) noexcept
        : text_(text), pos_(pos), step_(decode_utf8(text, pos)) {}

    std::string_view text_;
    std::size_t pos_ = 0;
    Utf8Step step_;
  };

  explicit Utf8Chars(std::string_view text) noexcept : text_(text) {}

  Iterator begin() const noexcept { return Iterator(text_, 0); }
  Iterator end() const noexcept { return Iterator(text_, text_.size()); }

 private:
  std::string_view text_;
};

}  // namespace corvalith::base
