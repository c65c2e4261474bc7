/*
 * Applies one filter to one value and returns a new string, with title case and truncation working
 * on whole characters, so a multi-byte character is never split.
 */
#include "core/text/template_filter.hpp"

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

namespace {

std::string title_case(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  bool at_start = true;
  for (auto it = base::Utf8Chars(value).begin(), end = base::Utf8Chars(value).end(); it != end; ++it) {
    const std::string_view one = value.substr(it.offset(), it.size());
    out += at_start ? base::to_upper(one) : std::string(one);
    // Ill-formed bytes never count as white space, so the character after them keeps its case.
    at_start = it.valid() && base::is_white_space(*it);
  }
  return out;
}

std::string truncate(std::string_view value, std::size_t n) {
  if (base::count_chars(value) <= n) return std::string(value);
  // The ellipsis takes one of the n places: "abcdef" at 5 keeps "abcd". The test for 0 stops n - 1
  // from wrapping.
  std::string out(base::take_chars(value, n == 0 ? 0 : n - 1));
  out += "\u2026";
  return out;
}

}  // namespace

std::string apply_template_filter(const TemplateFilter& filter, std::string_view value) {
  // The case numbers follow the order of the alternatives in TemplateFilter and must change with
  // it.
  switch (filter.index()) {
    case 0: return base::to_upper(value);
    case 1: return base::to_lower(value);
    case 2: return title_case(value);
    case 3: return truncate(value, std::get<TemplateFilter::Truncate>(filter).n);
    default: {
      if (!base::trim(value).empty()) return std::string(value);
      return std::get<TemplateFilter::Default>(filter).text;
    }
  }
}

}  // namespace corvalith::core
