/*
 * Encodes names and values separately, so the "=" and "&" that form_text adds can't be confused
 * with the same characters inside the data.
 */
#include "connector/http/form_encoding.hpp"

#include "base/text/ascii.hpp"

namespace corvalith::connector::http {

std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // A byte such as 0xC3 may be a negative char, and shifting that would index outside kHex; as
    // unsigned it gives 12 and 3, hence "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (base::is_ascii_alnum(ch) || ch == '*' || ch == '-' || ch == '.' || ch == '_') {
      out.push_back(ch);
    } else if (ch == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

std::string form_text(const QueryPairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Empty only before the first pair, since even an empty name and value leave a "=".
    if (!out.empty()) out.push_back('&');
    out += form_encode(name);
    out.push_back('=');
    out += form_encode(value);
  }
  return out;
}

std::string with_query(std::string address, const QueryPairs& pairs) {
  if (pairs.empty()) return address;
  address.push_back(address.find('?') == std::string::npos ? '?' : '&');
  address += form_text(pairs);
  return address;
}

}  // namespace corvalith::connector::http
