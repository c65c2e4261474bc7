// Paths below /api/v1 as the access lists see them: a strict check that cuts a
// path into undecoded segments, and route globs over those segments ("*" one
// segment, a last "**" one or more). Every access list (API-key scopes, remote
// roles, route templates) reads paths through these two.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace corvalith::server {

inline constexpr std::size_t kMaxApiPathBytes = 512;
inline constexpr std::size_t kMaxApiSegmentBytes = 200;

// One row of an access list: a method ("*" for any) and a glob.
struct RouteRule {
  std::string_view method;
  std::string_view glob;
};

// The segments of a path of 2 to 512 bytes beginning with "/"; none when a
// segment is empty, too long, "." or "..", holds a byte outside the path
// characters, or escapes a control byte, ".", "/", "\" or 127.
[[nodiscard]] std::optional<std::vector<std::string_view>> split_api_path(std::string_view path);

[[nodiscard]] bool match_path_glob(std::string_view glob, std::span<const std::string_view> segments);

// The method is "*" or equal without regard to ASCII case, and the glob matches.
[[nodiscard]] bool rule_matches(const RouteRule& rule, std::string_view method,
                                std::span<const std::string_view> segments);
[[nodiscard]] bool any_rule_matches(std::span<const RouteRule> rules, std::string_view method,
                                    std::span<const std::string_view> segments);

// Only these four, spelled exactly so, ever pass an access check.
[[nodiscard]] bool is_checked_method(std::string_view method);

}  // namespace corvalith::server
