// Stepping through UTF-8 text with ASCII handled inline. The chat rules look
// at every character of every chat line, and chat is mostly ASCII, so the
// call into the full decoder is kept for the other characters.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "base/text/utf8.hpp"

namespace corvalith::core {

inline base::Utf8Step char_at(std::string_view s, std::size_t pos) noexcept {
  if (pos < s.size()) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) return {b, 1, true};
  }
  return base::decode_utf8(s, pos);
}

// The same interface as base::Utf8Chars.
class FastChars {
 public:
  class Iterator {
   public:
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using reference = char32_t;
    using pointer = void;
    using iterator_category = std::input_iterator_tag;

    Iterator() = default;
    char32_t operator*() const noexcept { return step_.scalar; }
    Iterator& operator++() noexcept {
      pos_ += step_.size;
      step_ = char_at(text_, pos_);
      return *this;
    }
    std::size_t offset() const noexcept { return pos_; }
    std::size_t size() const noexcept { return step_.size; }
    bool valid() const noexcept { return step_.valid; }
    friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.pos_ == b.pos_; }

   private:
    friend class FastChars;
    Iterator(std::string_view text, std::size_t pos) noexcept : text_(text), pos_(pos), step_(char_at(text, pos)) {}
    std::string_view text_;
    std::size_t pos_ = 0;
    base::Utf8Step step_;
  };

  explicit FastChars(std::string_view text) noexcept : text_(text) {}
  Iterator begin() const noexcept { return Iterator(text_, 0); }
  Iterator end() const noexcept { return Iterator(text_, text_.size()); }

 private:
  std::string_view text_;
};

}  // namespace corvalith::core
