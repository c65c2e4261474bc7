/*
 * Checks a notice template before it is kept and renders it with values later. The two limits
 * differ because placeholders can grow: 1,500 characters for the template, 2,000 for the finished
 * text.
 */
#include "core/bot/discord/discord.hpp"

#include "base/overload.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

std::string to_text(const DiscordTemplateProblem& problem) {
  return std::visit(
      base::Overload{
          [](discord_template_problem::Length) -> std::string {
            return "template: write a message of 1 to 1,500 characters.";
          },
          [](const discord_template_problem::BadTemplate& e) {
            return "template: " + template_error_text(e.error) + ".";
          },
      },
      static_cast<const DiscordTemplateProblem::variant&>(problem));
}

std::optional<DiscordTemplateProblem> validate_discord_template(std::string_view template_text) {
  // Length and error positions both refer to the trimmed text.
  std::string_view text = base::trim(template_text);
  std::size_t chars = base::count_chars(text);
  if (chars < 1 || chars > 1500) return discord_template_problem::Length{};
  if (auto parts = parse_template(text); !parts) return discord_template_problem::BadTemplate{std::move(parts.error())};
  return std::nullopt;
}

std::string render_discord_text(std::string_view template_text, const TemplateValues& values) {
  auto parts = parse_template(template_text);
  std::string text = parts ? render_template(*parts, values) : std::string();
  // Cut before trimming, so a space left at the end by the cut goes too. The cut counts
  // characters, not bytes.
  return std::string(base::trim(base::take_chars(text, 2000)));
}

}  // namespace corvalith::core
