// The one gate for streamer-written CSS (alert looks, design layers, custom
// markup, imported overlays): refuses CSS that imports style sheets, runs
// script through old browser extensions, or fetches anything but an inline
// picture. It searches a normalised copy; the CSS itself is never changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvalith::core {

inline constexpr std::size_t kCustomCssMaxChars = 20'000;

// Nothing, or the refusal text, which starts with `label`.
[[nodiscard]] std::optional<std::string> check_custom_css(std::string_view label, std::string_view css);

// Comments removed and escapes decoded (line breaks first read as a browser
// reads them: CR, CR LF and FF are one line feed). Not lower-cased.
std::string normalise_css(std::string_view css);

}  // namespace corvalith::core
