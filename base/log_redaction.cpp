#include "base/log_redaction.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text/ascii.hpp"

namespace corvalith::base {

namespace {

constexpr std::array<std::string_view, 10> kMarkers = {"key=",      "token=", "passphrase=", "streamid=", "password=",
                                                       "secret=",   "pass=",  "key:",        "bearer ",   "auth="};
// The written log keeps names such as "hotkey=" and "key=twitch-tokens" (the
// keychain's entry), so it masks only after markers that always carry a secret.
constexpr std::array<std::string_view, 8> kWrittenMarkers = {"stream_key=", "streamkey=", "token=",  "passphrase=",
                                                             "streamid=",   "password=",  "secret=", "bearer "};
constexpr std::string_view kLivePrefix = "live_";

bool white_space_code(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// The length of the terminator at `at`, or 0 when the character there isn't one.
std::size_t terminator_at(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  if (c < 0x80) {
    static constexpr std::string_view kStops = "&\"',;)]}>";
    return (white_space_code(c) || kStops.find(static_cast<char>(c)) != std::string_view::npos) ? 1 : 0;
  }
  std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (at + len > s.size()) return 0;
  std::uint32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  return white_space_code(cp) ? len : 0;
}

template <std::size_t N>
void mask_marked_values(std::string& line, const std::array<std::string_view, N>& markers) {
  for (const auto marker : markers) {
    std::size_t from = 0;
    for (;;) {
      const auto found = ascii_lower(line).find(marker, from);
      if (found == std::string::npos) break;
      from = found + marker.size();
      std::size_t start = from;
      while (start < line.size() && (line[start] == ' ' || line[start] == '"' || line[start] == '\'')) ++start;
      std::size_t end = start;
      while (end < line.size() && terminator_at(line, end) == 0) ++end;
      const std::string_view value(line.data() + start, end - start);
      if (value.empty() || value == kLogMask) continue;
      line.replace(start, end - start, kLogMask);
      from = start + kLogMask.size();
    }
  }
}

bool live_word(std::string_view w) { return w.size() > 4 && w.starts_with(kLivePrefix); }

// `glued`: the scheme's last run of letters and digits decides, so "to=rtmp://..."
// is a streaming address too.
std::string mask_address(std::string_view word, bool glued) {
  const auto sep = word.find("://");
  const std::string_view scheme = word.substr(0, sep);
  std::size_t run = scheme.size();
  while (glued && run > 0 && is_ascii_alnum(scheme[run - 1])) --run;
  const bool rtmp = ascii_lower(scheme.substr(glued ? run : 0)).starts_with("rtmp");
  std::vector<std::string_view> segments;
  std::string_view rest = word.substr(sep + 3);
  for (;;) {
    const auto slash = rest.find('/');
    segments.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string out(scheme);
  out += "://";
  // The address's own credentials ("user:pass@host") never stay.
  if (const auto at = segments[0].rfind('@'); at != std::string_view::npos) {
    out += kLogMask;
    out += segments[0].substr(at);
  } else {
    out += segments[0];
  }
  for (std::size_t i = 1; i < segments.size(); ++i) {
    out += '/';
    const auto seg = segments[i];
    const bool masked = rtmp && i >= 2 ? !seg.empty() : (looks_like_secret(seg) || live_word(seg));
    out += masked ? kLogMask : seg;
  }
  return out;
}

std::string redact(std::string_view line, bool lone_words) {
  std::string marked(line);
  if (lone_words) {
    mask_marked_values(marked, kMarkers);
  } else {
    mask_marked_values(marked, kWrittenMarkers);
  }
  std::string out;
  out.reserve(marked.size());
  std::size_t from = 0;
  for (;;) {
    const auto space = marked.find(' ', from);
    const std::string_view word(marked.data() + from, (space == std::string::npos ? marked.size() : space) - from);
    if (word.find("://") != std::string_view::npos) {
      out += mask_address(word, !lone_words);
    } else {
      std::size_t a = 0;
      std::size_t b = word.size();
      while (a < b && !is_ascii_alnum(word[a])) ++a;
      while (b > a && !is_ascii_alnum(word[b - 1])) --b;
      const bool masked = (lone_words && looks_like_secret(word.substr(a, b - a))) || live_word(word);
      out += masked ? kLogMask : word;
    }
    if (space == std::string::npos) break;
    out += ' ';
    from = space + 1;
  }
  return out;
}

}  // namespace

bool looks_like_secret(std::string_view text) noexcept {
  if (text.size() < 16) return false;
  bool digit = false;
  bool letter = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      letter = true;
    } else if (c != '-' && c != '_' && c != '.') {
      return false;
    }
  }
  return digit && letter;
}

std::string redact_log_line(std::string_view line) { return redact(line, true); }

std::string redact_written_line(std::string_view line) { return redact(line, false); }

}  // namespace corvalith::base
