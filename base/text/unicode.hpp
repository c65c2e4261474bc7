// Unicode character data through ICU: compatibility normalisation, full case
// mapping in the root locale (the same on every machine, whatever its
// language), and the character properties the text rules test.
// Ill-formed UTF-8 is repaired with U+FFFD first, so results are always
// well-formed. None of these fails.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::base {

std::string nfkc(std::string_view text);
std::string nfkd(std::string_view text);

// Full mappings: one character may become several ("ß" upper-cases to "SS").
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// The Alphabetic property.
bool is_alphabetic(char32_t c) noexcept;
// General category Nd, Nl or No.
bool is_numeric(char32_t c) noexcept;
bool is_alphanumeric(char32_t c) noexcept;
// The Uppercase property.
bool is_uppercase(char32_t c) noexcept;

}  // namespace corvalith::base
