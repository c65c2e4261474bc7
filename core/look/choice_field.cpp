#include "core/look/choice_field.hpp"

#include <fmt/format.h>

#include "base/json/value.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::core {

std::string to_text(const ChoiceProblem& problem) {
  if (problem.kind == ChoiceProblem::Kind::NotText) return fmt::format("{}: must be text.", problem.field);
  return fmt::format("{}: \"{}\" isn't one of {}.", problem.field, base::take_chars(problem.value, 40),
                     fmt::join(problem.choices, ", "));
}

std::optional<ChoiceProblem> check_choice_field(const json::Value& obj, std::string_view label, std::string_view key,
                                                std::span<const std::string_view> choices) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  std::string field = fmt::format("{}.{}", label, key);
  if (!it->is_string()) return ChoiceProblem{std::move(field), ChoiceProblem::Kind::NotText, {}, choices};
  const auto& s = it->get_ref<const std::string&>();
  for (auto c : choices) {
    if (c == s) return std::nullopt;
  }
  return ChoiceProblem{std::move(field), ChoiceProblem::Kind::NotOneOf, s, choices};
}

}  // namespace corvalith::core
