// Redacting text: the stretches that hold a known secret, one of the
// streamer's user names or a pattern of redact_patterns.hpp are found (also
// behind percent-escapes), merged, and written again as labels:
// "[REDACTED]", "[REDACTED_EMAIL]", "[REDACTED_IP]", "[REDACTED_USER]".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/multi_match.hpp"
#include "core/support/redact_patterns.hpp"

namespace corvalith::core {

// The secrets and user names prepared once for searching many texts in one
// pass each: secrets of at least 4 bytes are sought exactly, names of at
// least 3 bytes ignoring case at word boundaries.
struct KnownValues {
  std::vector<std::string> secrets;
  std::vector<std::string> names;
  std::vector<std::string> lowered_names;  // "" when lowering changes the name's length
  base::MultiMatcher exact;                // secrets, then the names lowering would change
  base::MultiMatcher exact_all;            // secrets, then every name (texts whose lowering changes length)
  base::MultiMatcher lowered;              // the other names, lowered
  std::vector<RedactionKind> exact_kinds, exact_all_kinds;
};

KnownValues prepare_known_values(std::span<const std::string> secrets, std::span<const std::string> user_names);

// Appends the spans of the known values found in the text.
void collect_known_value_spans(std::string_view text, const KnownValues& known, std::vector<RedactionSpan>& spans);
void collect_known_value_spans(std::string_view text, std::span<const std::string> secrets,
                               std::span<const std::string> user_names, std::vector<RedactionSpan>& spans);

// Sorted by start, pairwise disjoint, none empty.
std::vector<RedactionSpan> find_redaction_spans(std::string_view text, const KnownValues& known);
std::vector<RedactionSpan> find_redaction_spans(std::string_view text, std::span<const std::string> secrets,
                                                std::span<const std::string> user_names);

std::string redact_text(std::string_view text, const KnownValues& known);
std::string redact_text(std::string_view text, std::span<const std::string> secrets,
                        std::span<const std::string> user_names);

// Lower-cases character by character (full mapping), keeping ill-formed
// bytes as they are; `same_sizes` tells whether every character kept its
// byte length.
std::string lower_each_char(std::string_view text, bool& same_sizes);

}  // namespace corvalith::core
