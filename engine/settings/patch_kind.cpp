/*
 * Chooses the wording from the JSON kind of the current value, testing the narrower number kind
 * before the general one.
 */
#include "engine/settings/patch_kind.hpp"

#include <cstdint>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::engine {

std::string patch_kind_message(const std::string& member, const json::Value& current) {
  std::string_view word = "text";
  if (current.is_boolean()) {
    word = "true or false";
  } else if (current.is_number_unsigned() || (current.is_number_integer() && current.get<std::int64_t>() >= 0)) {
    word = "a whole number of 0 or more";
  } else if (current.is_number()) {
    // Reached by negative integers and fractions: -1 or 0.5 lands here, 30 in the branch above.
    word = "a number";
  } else if (current.is_array()) {
    word = "a list";
  }
  return member + ": must be " + std::string(word) + ".";
}

}  // namespace corvalith::engine
