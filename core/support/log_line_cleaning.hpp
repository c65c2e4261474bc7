// A log line without its terminal colour and cursor sequences, for the log
// scan that looks for error lines.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::core {

// Drops every ESC "[" sequence up to its final letter (to the end when the
// line ends first); any other ESC stays with what follows it.
[[nodiscard]] std::string strip_ansi_escapes(std::string_view line);

}  // namespace corvalith::core
