#include "core/bot/replies/welcome.hpp"

#include "base/json/form.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(WelcomeConfig, "WelcomeConfig", json::kAllDefault,
                           json::field("enabled", &WelcomeConfig::enabled),
                           json::field("template", &WelcomeConfig::template_text),
                           json::field("returning_badge", &WelcomeConfig::returning_badge),
                           json::field("returning_days", &WelcomeConfig::returning_days))

std::optional<std::string> validate_welcome_config(const WelcomeConfig& config) {
  std::string_view text = base::trim(config.template_text);
  std::size_t chars = base::count_chars(text);
  if (chars < 1 || chars > 300) return "template: write a welcome of 1 to 300 characters.";
  if (auto parts = parse_template(text); !parts) return "template: " + template_error_text(parts.error()) + ".";
  if (config.returning_days < 7 || config.returning_days > 365) {
    return "returning_days: must be between 7 and 365 days.";
  }
  return std::nullopt;
}

std::string render_welcome_text(std::string_view template_text, std::string_view name, std::string_view platform) {
  auto parts = parse_template(template_text);
  if (!parts) return {};
  TemplateValues values = {{"user", std::string(name)}, {"name", std::string(name)}, {"platform", std::string(platform)}};
  return render_template(*parts, values);
}

}  // namespace corvalith::core
