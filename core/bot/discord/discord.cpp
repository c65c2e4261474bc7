#include "core/bot/discord/discord.hpp"

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

std::optional<std::string> validate_discord_template(std::string_view template_text) {
  std::string_view text = base::trim(template_text);
  std::size_t chars = base::count_chars(text);
  if (chars < 1 || chars > 1500) return "template: write a message of 1 to 1,500 characters.";
  if (auto parts = parse_template(text); !parts) return "template: " + template_error_text(parts.error()) + ".";
  return std::nullopt;
}

std::string render_discord_text(std::string_view template_text, const TemplateValues& values) {
  auto parts = parse_template(template_text);
  std::string text = parts ? render_template(*parts, values) : std::string();
  return std::string(base::trim(base::take_chars(text, 2000)));
}

}  // namespace corvalith::core
