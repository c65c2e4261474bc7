// Folding the white space of short texts people type (questions, answers,
// titles): runs of white space and control characters become one space.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::core {

// The pieces between white space or control characters, empty ones dropped,
// joined with single spaces: «  What   now? » gives «What now?».
std::string collapse_spaces(std::string_view text);

}  // namespace corvalith::core
