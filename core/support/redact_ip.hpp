// IP addresses in a text, for redaction: dotted-decimal IPv4 and RFC 4291
// IPv6 text, bracketed or plain, with zones and with ports left readable.
#pragma once

#include <string_view>
#include <vector>

#include "core/support/redact_patterns.hpp"

namespace corvalith::core {

bool parse_ipv4_text(std::string_view text) noexcept;
bool parse_ipv6_text(std::string_view text) noexcept;

// Appends an ip span for every address found.
void collect_ip_spans(std::string_view text, std::vector<RedactionSpan>& spans);

}  // namespace corvalith::core
