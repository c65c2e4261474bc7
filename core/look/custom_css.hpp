// The one gate for streamer-written CSS (alert looks, design layers, custom
// markup, imported overlays): refuses CSS that imports style sheets, runs
// script through old browser extensions, or fetches anything but an inline
// picture. It searches a normalised copy; the CSS itself is never changed,
// and what stands only inside a comment is never refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::core {

inline constexpr std::size_t kCustomCssMaxChars = 20'000;

// Why CSS is refused; its text starts with the label of the field it came from.
struct CssRefusal {
  enum class Kind : std::uint8_t {
    TooLong,    // "css: custom CSS can be up to 20000 characters."
    Import,     // "css: @import isn't allowed; paste the CSS itself."
    Word,       // "css: \"expression(\" isn't allowed in custom CSS."
    RemoteUrl,  // "css: url() can only use data:image/… pictures; files from the internet aren't allowed."
  };
  std::string label;
  Kind kind = Kind::TooLong;
  std::string_view word;  // for Word: one of the forbidden words
};
[[nodiscard]] std::string to_text(const CssRefusal& refusal);

// Nothing, or why the CSS is refused.
[[nodiscard]] std::optional<CssRefusal> check_custom_css(std::string_view label, std::string_view css);

// Comments removed where a browser finds them (never inside a string or an
// unquoted url()) and escapes decoded; line breaks are first read as a
// browser reads them: CR, CR LF and FF are one line feed. Not lower-cased.
std::string normalise_css(std::string_view css);

// The text the check searches: normalised, then lower-cased.
std::string css_search_text(std::string_view css);

// The first forbidden word in a search text: "@import", then "expression(",
// "javascript:", "-moz-binding", "behavior:", "image-set(", "src(".
std::optional<std::string_view> find_forbidden_css_word(std::string_view search_text);

}  // namespace corvalith::core
