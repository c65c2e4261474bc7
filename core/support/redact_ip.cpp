#include "core/support/redact_ip.hpp"

#include <cstddef>

#include "base/text/ascii.hpp"

namespace corvalith::core {
namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr bool is_word(char c) noexcept { return base::is_ascii_alnum(c) || c == '_'; }
constexpr bool in_candidate(char c) noexcept { return base::is_hex_digit(c) || c == '.' || c == ':'; }
constexpr bool in_zone(char c) noexcept { return base::is_ascii_alnum(c) || c == '.' || c == '-' || c == '_'; }

bool parse_ip(std::string_view text) noexcept { return parse_ipv4_text(text) || parse_ipv6_text(text); }

}  // namespace

bool parse_ipv4_text(std::string_view text) noexcept {
  if (text.size() < 7 || text.size() > 15) return false;
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t start = i;
    unsigned value = 0;
    while (i < text.size() && base::is_ascii_digit(text[i]) && i - start < 3) {
      value = value * 10 + unsigned(text[i++] - '0');
    }
    std::size_t len = i - start;
    // No leading zeros: "010" is octal to some readers and an address to none.
    if (len == 0 || value > 255 || (len > 1 && text[start] == '0')) return false;
    ++parts;
    if (i == text.size()) return parts == 4;
    if (text[i] != '.' || parts == 4) return false;
    ++i;
  }
}

bool parse_ipv6_text(std::string_view text) noexcept {
  if (text.size() < 2 || text.size() > 45) return false;
  int groups = 0;
  bool gap = false;
  std::size_t i = 0;
  if (text.starts_with("::")) {
    gap = true;
    i = 2;
    if (i == text.size()) return true;
  } else if (text[0] == ':') {
    return false;
  }
  while (true) {
    std::size_t start = i;
    while (i < text.size() && base::is_hex_digit(text[i])) ++i;
    if (i < text.size() && text[i] == '.') {
      // An IPv4 tail stands for the last two groups.
      if (!parse_ipv4_text(text.substr(start))) return false;
      groups += 2;
      break;
    }
    std::size_t len = i - start;
    if (len == 0 || len > 4) return false;
    ++groups;
    if (i == text.size()) break;
    if (text[i] != ':') return false;
    ++i;
    if (i < text.size() && text[i] == ':') {
      if (gap) return false;
      gap = true;
      ++i;
      if (i == text.size()) break;
    } else if (i == text.size()) {
      return false;
    }
  }
  return gap ? groups <= 7 : groups == 8;
}

void collect_ip_spans(std::string_view text, std::vector<RedactionSpan>& spans) {
  const std::size_t n = text.size();
  // A later start inside the same run of hexadecimal digits, dots and colons
  // ends where the run ends, so the run's end is worked out once.
  std::size_t run_begin = npos, run_end = 0, cand_end = 0, trimmed_end = 0, pct = 0, colon = npos;
  bool port = false;
  std::size_t pos = 0;
  while (pos < n) {
    char c = text[pos];
    if (c == '[') {
      std::size_t close = text.find(']', pos + 1);
      if (close != npos) {
        std::string_view inner = text.substr(pos + 1, close - pos - 1);
        inner = inner.substr(0, inner.find('%'));
        if (parse_ip(inner)) {
          spans.push_back({pos, close + 1, RedactionKind::Ip, true});
          pos = close + 1;
          continue;
        }
      }
      ++pos;
      continue;
    }
    if (!in_candidate(c) || (pos > 0 && is_word(text[pos - 1]))) {
      ++pos;
      continue;
    }
    if (run_begin == npos || pos < run_begin || pos >= run_end) {
      run_begin = pos;
      run_end = pos;
      while (run_end < n && in_candidate(text[run_end])) ++run_end;
      cand_end = run_end;
      if (run_end < n && text[run_end] == '%') {
        std::size_t z = run_end + 1;
        while (z < n && in_zone(text[z])) ++z;
        if (z > run_end + 1) cand_end = z;
      }
      trimmed_end = cand_end;
      while (trimmed_end > run_begin && text[trimmed_end - 1] == '.') --trimmed_end;
      // The address part ends at the zone's "%".
      pct = (cand_end > run_end && run_end < trimmed_end) ? run_end : trimmed_end;
      colon = text.substr(run_begin, pct - run_begin).rfind(':');
      if (colon != npos) colon += run_begin;
      port = colon != npos && colon + 1 < pct;
      for (std::size_t k = colon + 1; port && k < pct; ++k) port = base::is_ascii_digit(text[k]);
    }
    if (cand_end < n && is_word(text[cand_end])) {
      // Every later start in this candidate is followed by the same
      // character, so none of them is an address either.
      pos = cand_end;
      continue;
    }
    std::size_t end = std::max(trimmed_end, pos);
    if (pct > pos && parse_ip(text.substr(pos, pct - pos))) {
      spans.push_back({pos, end, RedactionKind::Ip, false});
      pos = cand_end;
      continue;
    }
    // An IPv4 address with a port: the port stays readable.
    if (port && colon >= pos && parse_ipv4_text(text.substr(pos, colon - pos))) {
      spans.push_back({pos, colon, RedactionKind::Ip, false});
      pos = cand_end;
      continue;
    }
    std::size_t sep = pos;
    while (sep < cand_end && text[sep] != '.' && text[sep] != ':') ++sep;
    pos = sep < cand_end ? sep + 1 : cand_end;
  }
}

}  // namespace corvalith::core
