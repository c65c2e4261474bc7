/*
 * Scans a text for the first character its setting doesn't allow: byte by byte for ids, by decoded
 * character for names.
 */
#include "studio/settings/setting_text_checks.hpp"

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::studio {

bool has_non_id_char(std::string_view text) noexcept {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool allowed = base::is_ascii_alnum(c) || c == '.' || c == '_' || c == '-';
    if (!allowed) return true;
  }
  return false;
}

bool has_forbidden_name_char(std::string_view text) noexcept {
  for (std::size_t pos = 0; pos < text.size();) {
    // Decoding matters: the em dash is E2 80 94, and its last two bytes, taken singly, would fall
    // in the 0x7F to 0x9F range refused below.
    const auto step = base::decode_utf8(text, pos);
    const char32_t c = step.scalar;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '/' || c == '\\' || c == ':') return true;
    pos += step.size;
  }
  return false;
}

}  // namespace corvalith::studio
