#include "base/text/unicode.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::base {

namespace {

enum class Form { Nfkc, Nfkd };
enum class Case { Lower, Upper };

// ICU sorts the combining marks that follow a starter one by one, which
// costs the square of their number: one chat message of thousands of marks
// would take seconds. So the text is cut where the form has a boundary
// anyway, and where none comes for kMaxMarkRun characters a cut is forced,
// as the standard's stream-safe format does with a grapheme joiner; each
// piece is normalised on its own and the whole stays linear. Only a run
// longer than any real text holds is read differently.
constexpr std::size_t kMaxMarkRun = 32;

std::vector<std::string_view> normalization_pieces(const icu::Normalizer2& normalizer, std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t run = 0;
  for (auto it = Utf8Chars(text).begin(); it != Utf8Chars(text).end(); ++it) {
    if (normalizer.hasBoundaryBefore(static_cast<UChar32>(*it))) {
      run = 0;
    } else if (++run > kMaxMarkRun) {
      pieces.push_back(text.substr(start, it.offset() - start));
      start = it.offset();
      run = 1;
    }
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// ICU's UTF-8 functions take 32-bit lengths and treat ill-formed input in
// their own way, so texts reach them repaired. ICU fails here only when it
// cannot allocate or lacks its data; the text is then kept as it is rather
// than lost.
std::string normalize(std::string_view text, Form form) {
  // ASCII is its own NFKC and NFKD.
  if (is_ascii(text)) return std::string(text);
  std::string input = valid_utf8(text) ? std::string(text) : to_valid_utf8(text);
  if (input.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return input;

  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = form == Form::Nfkc ? icu::Normalizer2::getNFKCInstance(status)
                                                          : icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status)) return input;

  std::string out;
  out.reserve(input.size());
  icu::StringByteSink<std::string> sink(&out);
  for (std::string_view piece : normalization_pieces(*normalizer, input)) {
    normalizer->normalizeUTF8(0, icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size())), sink, nullptr,
                              status);
    if (U_FAILURE(status)) return input;
  }
  return out;
}

std::string map_case(std::string_view text, Case which) {
  if (is_ascii(text)) return which == Case::Lower ? ascii_lower(text) : ascii_upper(text);
  std::string input = valid_utf8(text) ? std::string(text) : to_valid_utf8(text);
  if (input.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return input;

  UErrorCode status = U_ZERO_ERROR;
  std::string out;
  out.reserve(input.size());
  icu::StringByteSink<std::string> sink(&out);
  const icu::StringPiece piece(input.data(), static_cast<int32_t>(input.size()));
  // "" is ICU's root locale: no Turkish dotless i or other language rules.
  if (which == Case::Lower) {
    icu::CaseMap::utf8ToLower("", 0, piece, sink, nullptr, status);
  } else {
    icu::CaseMap::utf8ToUpper("", 0, piece, sink, nullptr, status);
  }
  if (U_FAILURE(status)) return input;
  return out;
}

constexpr bool is_ascii_letter(char32_t c) noexcept { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr bool is_ascii_digit(char32_t c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

std::string nfkc(std::string_view text) { return normalize(text, Form::Nfkc); }
std::string nfkd(std::string_view text) { return normalize(text, Form::Nfkd); }

std::string to_lower(std::string_view text) { return map_case(text, Case::Lower); }
std::string to_upper(std::string_view text) { return map_case(text, Case::Upper); }

bool is_alphabetic(char32_t c) noexcept {
  if (c < 0x80) return is_ascii_letter(c);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) noexcept {
  if (c < 0x80) return is_ascii_digit(c);
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_alphanumeric(char32_t c) noexcept {
  if (c < 0x80) return is_ascii_letter(c) || is_ascii_digit(c);
  return is_alphabetic(c) || is_numeric(c);
}

bool is_uppercase(char32_t c) noexcept {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

}  // namespace corvalith::base
