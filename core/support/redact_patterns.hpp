// Finding secrets and personal data in a text by their shape, without
// knowing any value: user names in home-folder paths, private-key bodies,
// credentials inside URLs, values of secret-named keys, credential-looking
// words, our own API keys, e-mail addresses and IP addresses. Each finding is
// a byte span of the text; merging and rewriting are redact.hpp's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace corvalith::core {

// Priority order: when spans merge, the lower kind wins.
enum class RedactionKind : std::uint8_t { Generic, Email, Ip, User };

struct RedactionSpan {
  std::size_t start = 0;  // byte offsets, end exclusive
  std::size_t end = 0;
  RedactionKind kind = RedactionKind::Generic;
  bool bracketed = false;  // an IP address inside [ ]: the rewrite keeps the brackets
  bool operator==(const RedactionSpan&) const = default;
};

// Appends the spans of every pattern, pass by pass; spans of different
// passes may overlap and are not sorted.
void collect_pattern_spans(std::string_view text, std::vector<RedactionSpan>& spans);

// Literal nulls and booleans, and our own labels, stay readable.
bool is_placeholder_value(std::string_view value) noexcept;

}  // namespace corvalith::core
