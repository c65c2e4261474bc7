/*
 * Maps the welcome settings to JSON, checks them and renders the greeting. The check returns the
 * first problem it finds as a variant, and to_text turns that into a sentence. Rendering parses
 * the template again on each call, so it does not depend on an earlier check.
 */
#include "core/bot/replies/welcome.hpp"

#include "base/json/form.hpp"
#include "base/overload.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

// The member is called template_text because `template` is a C++ keyword; the JSON key stays
// "template".
CORVALITH_JSON_RECORD_FORM(WelcomeConfig, "WelcomeConfig", json::kAllDefault,
                           json::field("enabled", &WelcomeConfig::enabled),
                           json::field("template", &WelcomeConfig::template_text),
                           json::field("returning_badge", &WelcomeConfig::returning_badge),
                           json::field("returning_days", &WelcomeConfig::returning_days))

std::string to_text(const WelcomeProblem& problem) {
  using Fixed = welcome_problem::Fixed;
  // The cast hands std::visit the variant base of WelcomeProblem.
  return std::visit(
      base::Overload{
          [](Fixed f) -> std::string {
            switch (f) {
              case Fixed::Length: return "template: write a welcome of 1 to 300 characters.";
              case Fixed::ReturningDays: return "returning_days: must be between 7 and 365 days.";
            }
            return {};
          },
          [](const welcome_problem::BadTemplate& e) { return "template: " + template_error_text(e.error) + "."; },
      },
      static_cast<const WelcomeProblem::variant&>(problem));
}

std::optional<WelcomeProblem> validate_welcome_config(const WelcomeConfig& config) {
  using Fixed = welcome_problem::Fixed;
  // Trimmed for the check alone; the stored template keeps its outer spaces.
  std::string_view text = base::trim(config.template_text);
  std::size_t chars = base::count_chars(text);
  // Counts characters, not bytes, so accented letters cost no extra. A blank template trims to 0
  // and fails here, before it is parsed.
  if (chars < 1 || chars > 300) return Fixed::Length;
  if (auto parts = parse_template(text); !parts) return welcome_problem::BadTemplate{std::move(parts.error())};
  if (config.returning_days < 7 || config.returning_days > 365) return Fixed::ReturningDays;
  return std::nullopt;
}

std::string render_welcome_text(std::string_view template_text, std::string_view name, std::string_view platform) {
  auto parts = parse_template(template_text);
  if (!parts) return {};
  // Both placeholders give the same name.
  TemplateValues values = {{"user", std::string(name)}, {"name", std::string(name)}, {"platform", std::string(platform)}};
  return render_template(*parts, values);
}

}  // namespace corvalith::core
