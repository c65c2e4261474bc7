// The two text foldings the chat matchers share: `clean_text` takes out the
// characters people insert to hide a word (invisible, direction and
// combining marks, control characters), and `normalize_words` gives the
// folded, look-alike-proof word form a blocked term is compared in.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::core {

// Characters dropped by both foldings: soft hyphen, invisible joiners and
// direction marks, combining marks U+0300..U+036F, variation selectors, tags.
bool is_hiding_char(char32_t c) noexcept;

// NFKD, then hiding characters and control characters (except tab, line
// feed, vertical tab, form feed, carriage return and U+0085) dropped.
std::string clean_text(std::string_view text);

// NFKD, lower case, hiding characters dropped, look-alikes folded, cut into
// runs of letters and digits, runs of one-character words joined ("b u y"
// becomes "buy"), repeated letters squeezed, joined with single spaces.
std::string normalize_words(std::string_view text);

}  // namespace corvalith::core
