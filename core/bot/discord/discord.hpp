// The notices posted to the streamer's Discord: the check of a notice
// template and the text rendered from it, within Discord's 2,000 characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/text/template.hpp"

namespace corvalith::core {

namespace discord_template_problem {
struct Length {};                           // "template: write a message of 1 to 1,500 characters."
struct BadTemplate { TemplateError error; };  // "template: a '{' at character 5 is never closed."
}  // namespace discord_template_problem

struct DiscordTemplateProblem : std::variant<discord_template_problem::Length, discord_template_problem::BadTemplate> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const DiscordTemplateProblem& problem);

[[nodiscard]] std::optional<DiscordTemplateProblem> validate_discord_template(std::string_view template_text);

// A template that does not parse gives the empty text; the result is cut to
// 2,000 characters and trimmed.
std::string render_discord_text(std::string_view template_text, const TemplateValues& values);

}  // namespace corvalith::core
