// An optional text kept only when a flag holds and the text is short: the
// OBS settings reader keeps a server password only when authentication is on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace corvalith::connector {

inline constexpr std::size_t kShortTextChars = 256;

// None without a text, with the flag off, or for an empty text or one of more
// than 256 characters (not bytes).
[[nodiscard]] std::optional<std::string> keep_short_text(std::optional<std::string> text, bool keep);

}  // namespace corvalith::connector
