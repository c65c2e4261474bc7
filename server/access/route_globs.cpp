/*
 * Cuts a path into segments under strict rules and matches them against route rows. The order
 * matters: split_api_path comes first, and its segments go to any_rule_matches, which tries each
 * row's method and then its glob. The segments are views into the path text, so that text must
 * live as long as they are used.
 */
#include "server/access/route_globs.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"

namespace corvalith::server {

namespace {

constexpr std::string_view kSegmentPunctuation = "-_.~:@!$&'()*+,;=";

bool segment_ok(std::string_view s) {
  if (s.empty() || s.size() > kMaxApiSegmentBytes || s == "." || s == "..") return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (base::is_ascii_alnum(c) || kSegmentPunctuation.find(static_cast<char>(c)) != std::string_view::npos) continue;
    // An escape needs two more bytes: "%2" at the end of a segment is refused here before the
    // digits are read.
    if (c != '%' || i + 2 >= s.size()) return false;
    const int hi = base::hex_digit_value(s[i + 1]);
    const int lo = base::hex_digit_value(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    // "%41" gives 4 * 16 + 1 = 65, the letter A, and passes. "%2E" gives 46, a dot, and is
    // refused.
    const int decoded = hi * 16 + lo;
    // An escape must not smuggle in a separator, a dot segment or a control byte.
    if (decoded < 0x20 || decoded == '.' || decoded == '/' || decoded == '\\' || decoded == 0x7F) return false;
    // Skips the two digits; the loop's own step moves past the "%".
    i += 2;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string_view>> split_api_path(std::string_view path) {
  if (path.size() < 2 || path.size() > kMaxApiPathBytes || path.front() != '/') return std::nullopt;
  std::vector<std::string_view> segments;
  std::string_view rest = path.substr(1);
  while (true) {
    const std::size_t slash = rest.find('/');
    // At the last piece `slash` is npos and substr takes all that is left. A trailing slash
    // therefore leaves an empty piece, which segment_ok refuses.
    const std::string_view piece = rest.substr(0, slash);
    if (!segment_ok(piece)) return std::nullopt;
    segments.push_back(piece);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return segments;
}

bool match_path_glob(std::string_view glob, std::span<const std::string_view> segments) {
  while (glob.starts_with('/')) glob.remove_prefix(1);
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t slash = glob.find('/');
    parts.push_back(glob.substr(0, slash));
    if (slash == std::string_view::npos) break;
    glob.remove_prefix(slash + 1);
  }
  std::size_t fixed = parts.size();
  if (parts.back() == "**") {
    fixed = parts.size() - 1;
    if (segments.size() <= fixed) return false;
  } else if (segments.size() != parts.size()) {
    return false;
  }
  for (std::size_t i = 0; i < fixed; ++i) {
    if (parts[i] != "*" && parts[i] != segments[i]) return false;
  }
  return true;
}

bool rule_matches(const RouteRule& rule, std::string_view method, std::span<const std::string_view> segments) {
  if (rule.method != "*" && !base::eq_ignore_ascii_case(rule.method, method)) return false;
  return match_path_glob(rule.glob, segments);
}

bool any_rule_matches(std::span<const RouteRule> rules, std::string_view method,
                      std::span<const std::string_view> segments) {
  // An empty list matches nothing: in an allow list that refuses all, in a deny list it refuses
  // none.
  return std::ranges::any_of(rules, [&](const RouteRule& r) { return rule_matches(r, method, segments); });
}

bool is_checked_method(std::string_view method) {
  return method == "GET" || method == "PUT" || method == "POST" || method == "DELETE";
}

}  // namespace corvalith::server
