// The welcome message that greets a first-time chatter: its settings with
// their check, and the greeting rendered from the template.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/declare.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

struct WelcomeConfig {
  bool enabled = false;
  std::string template_text = "Welcome to the stream, {user}! Glad you're here.";  // "template"
  bool returning_badge = true;
  std::uint32_t returning_days = 30;
  bool operator==(const WelcomeConfig&) const = default;
};
CORVALITH_JSON_RECORD(WelcomeConfig);

namespace welcome_problem {
enum class Fixed : std::uint8_t {
  Length,         // "template: write a welcome of 1 to 300 characters."
  ReturningDays,  // "returning_days: must be between 7 and 365 days."
};
struct BadTemplate { TemplateError error; };  // "template: a '{' at character 3 is never closed."
}  // namespace welcome_problem

struct WelcomeProblem : std::variant<welcome_problem::Fixed, welcome_problem::BadTemplate> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const WelcomeProblem& problem);

[[nodiscard]] std::optional<WelcomeProblem> validate_welcome_config(const WelcomeConfig& config);

// {user} and {name} are the chatter, {platform} the platform's name; a
// template that does not parse greets with nothing.
std::string render_welcome_text(std::string_view template_text, std::string_view name, std::string_view platform);

}  // namespace corvalith::core
