/*
 * Formats the expected-shape phrases that the codecs put in their errors; a pair yields "a tuple
 * of size 2".
 */
#include "base/json/tuple.hpp"

#include <fmt/format.h>

namespace corvalith::json::detail {

std::string tuple_expecting(std::size_t n) { return fmt::format("a tuple of size {}", n); }

std::string array_expecting(std::size_t n) { return fmt::format("an array of length {}", n); }

}  // namespace corvalith::json::detail
