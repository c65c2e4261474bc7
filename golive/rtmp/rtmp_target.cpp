#include "golive/rtmp/rtmp_target.hpp"

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::golive {
namespace {

// Counted in bytes after trimming, so surrounding spaces don't use up the limit.
constexpr std::size_t kMaxBytes = 512;

// Runs over everything after the scheme, so an "@" or "#" in the path is refused as well as one in
// the host part.
bool has_bad_character(std::string_view rest) {
  for (const auto c : base::Utf8Chars(rest)) {
    if (base::is_white_space(c) || base::is_control(c) || c == U'#' || c == U'@') return true;
  }
  return false;
}

// The five-character limit comes after one "+" is dropped and keeps the sum at 99999 or less, so
// it can't overflow before the range check. "+1936" gives 1936; "+" alone, "-1" and "65536" give
// nothing.
std::optional<std::uint16_t> read_port(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 5 || !base::is_ascii_digits(text)) return std::nullopt;
  unsigned v = 0;
  for (char c : text) v = v * 10 + static_cast<unsigned>(c - '0');
  if (v == 0 || v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

}  // namespace

std::string_view rtmp_url_error_text(RtmpUrlError error) {
  switch (error) {
    case RtmpUrlError::BadScheme:
      return "The server address must start with rtmp:// or rtmps://.";
    case RtmpUrlError::NoHost:
      return "The server address is missing its host name.";
    case RtmpUrlError::NoPath:
      return "The server address is missing the part after the host (for example /live).";
    case RtmpUrlError::BadPort:
      return "The server address has a port that isn't a number from 1 to 65535.";
    case RtmpUrlError::BadCharacter:
      return "The server address can't contain a user name, spaces or a #.";
    case RtmpUrlError::TooLong:
      return "The server address is too long.";
  }
  return "";
}

std::expected<RtmpTarget, RtmpUrlError> parse_rtmp_server_url(std::string_view text) {
  const std::string_view trimmed = base::trim(text);
  if (trimmed.size() > kMaxBytes) return std::unexpected(RtmpUrlError::TooLong);
  const std::string lower = base::ascii_lower(trimmed.substr(0, 8));
  RtmpTarget t;
  std::size_t prefix = 0;
  if (lower.starts_with("rtmps://")) {
    t.tls = true;
    prefix = 8;
  } else if (lower.starts_with("rtmp://")) {
    prefix = 7;
  } else {
    return std::unexpected(RtmpUrlError::BadScheme);
  }
  const std::string_view rest = trimmed.substr(prefix);
  if (has_bad_character(rest)) return std::unexpected(RtmpUrlError::BadCharacter);
  const std::size_t slash = rest.find('/');
  const std::string_view host_part = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return std::unexpected(RtmpUrlError::NoPath);
  // The first colon splits host from port, so "[::1]:1935" leaves ":1]:1935" as the port text and
  // fails as BadPort. The bracket test further down catches only bracketed hosts without a colon.
  const std::size_t colon = host_part.find(':');
  std::string_view host = host_part.substr(0, colon);
  if (colon != std::string_view::npos) {
    const auto port = read_port(host_part.substr(colon + 1));
    if (!port) return std::unexpected(RtmpUrlError::BadPort);
    t.port = *port;
  } else {
    t.port = t.tls ? 443 : 1935;
  }
  if (host.empty() || host.front() == '[') return std::unexpected(RtmpUrlError::NoHost);
  t.host = base::ascii_lower(host);
  t.path = std::string(path);
  // Built from host_part, not t.host, to keep the typed case and port; the scheme is lower-cased
  // and the outer slashes of the path are gone.
  t.url = std::string(t.tls ? "rtmps" : "rtmp") + "://" + std::string(host_part) + "/" + t.path;
  return t;
}

}  // namespace corvalith::golive
