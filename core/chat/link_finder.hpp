// Finding the links in a chat line, also when they are written to slip past
// a filter: "example dot com", "example[.]com", "example . com", a scheme
// written "hxxp://", or a host split over two words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvalith::core {

// The hosts of the links in the text, in order of appearance: lower case,
// without scheme, "www.", port or path. An e-mail address counts as a link
// whose host is the whole address.
std::vector<std::string> find_links(std::string_view text);

// Whether `label` (lower case) is one of the endings a link may have.
bool is_link_ending(std::string_view label) noexcept;

}  // namespace corvalith::core
