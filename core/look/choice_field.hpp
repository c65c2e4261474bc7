// A settings member that must be one of a list of names (a layer's fit, a
// label's text animation): absent and null pass, anything else names the
// member and the names it may take.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value_fwd.hpp"

namespace corvalith::core {

// A member that is not text, or not one of its names.
struct ChoiceProblem {
  enum class Kind : std::uint8_t {
    NotText,   // "config.fit: must be text."
    NotOneOf,  // "config.fit: \"Big\" isn't one of cover, contain, fill."
  };
  std::string field;  // "config.fit"
  Kind kind = Kind::NotText;
  std::string value;                         // as given; the text shows its first 40 characters
  std::span<const std::string_view> choices;  // the names it may take (kept for the life of the program)
};
[[nodiscard]] std::string to_text(const ChoiceProblem& problem);

[[nodiscard]] std::optional<ChoiceProblem> check_choice_field(const json::Value& obj, std::string_view label,
                                                            std::string_view key,
                                                            std::span<const std::string_view> choices);

}  // namespace corvalith::core
