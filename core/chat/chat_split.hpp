// Cutting a long text into chat messages a platform accepts, at word
// boundaries: 200 characters for YouTube, 500 elsewhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::core {

// Messages of at most `limit` characters (1 when 0), words joined by single
// spaces; a word longer than the limit is cut. Empty for blank text.
std::vector<std::string> split_chat_text(std::string_view text, std::size_t limit);

}  // namespace corvalith::core
