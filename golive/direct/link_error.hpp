// Why one attempt of a direct destination (SRT, SRTLA, RIST, WHIP) or a reach
// probe failed, with the sentence the user reads.
#pragma once

#include <cstdint>
#include <string>

namespace corvalith::golive {

enum class LinkErrorKind : std::uint8_t {
  Invalid,      // settings that can't work: the text is a whole sentence
  Unreachable,  // "Couldn't reach {}."
  TimedOut,     // "{} took too long to answer."
  Broken,       // "The connection to {} broke."
  Refused,      // a finished sentence about a refusal or a failed attempt
};

struct LinkError {
  LinkErrorKind kind = LinkErrorKind::Invalid;
  std::string text;
  bool operator==(const LinkError&) const = default;
};

[[nodiscard]] std::string format_link_error(const LinkError& error);

}  // namespace corvalith::golive
