// The application/x-www-form-urlencoded serializer of the WHATWG URL standard
// (letters, digits and "*-._" stay, a space becomes "+", every other byte
// "%XX"), for query strings and form bodies.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvalith::connector::http {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

[[nodiscard]] std::string form_encode(std::string_view text);

// "a=1&b=x+y", the pairs in their order; empty for no pairs.
[[nodiscard]] std::string form_text(const QueryPairs& pairs);

// The address with the pairs as its query (after "?", or "&" when it has one
// already); unchanged for no pairs.
[[nodiscard]] std::string with_query(std::string address, const QueryPairs& pairs);

}  // namespace corvalith::connector::http
