#include "core/look/choice_field.hpp"

#include <fmt/format.h>

#include "base/json/value.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::core {

std::optional<std::string> check_choice_field(const json::Value& obj, std::string_view label, std::string_view key,
                                              std::span<const std::string_view> choices) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return fmt::format("{}.{}: must be text.", label, key);
  const auto& s = it->get_ref<const std::string&>();
  for (auto c : choices) {
    if (c == s) return std::nullopt;
  }
  return fmt::format("{}.{}: \"{}\" isn't one of {}.", label, key, base::take_chars(s, 40), fmt::join(choices, ", "));
}

}  // namespace corvalith::core
