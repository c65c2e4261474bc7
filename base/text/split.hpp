// A text cut at every place a separator byte stands.
#pragma once

#include <string_view>
#include <vector>

namespace corvalith::base {

// The pieces as views into `text`, empty ones included: "a::b" at ':' gives
// "a", "" and "b"; a text without the separator is one piece.
[[nodiscard]] std::vector<std::string_view> split_on(std::string_view text, char separator);

}  // namespace corvalith::base
