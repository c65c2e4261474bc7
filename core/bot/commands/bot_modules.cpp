/*
 * Ties the bot's module settings to their JSON names and finds the first setting that is out of
 * range. Reading and checking are separate steps: reading fills gaps with defaults and accepts any
 * number that fits the field's type, so validate_modules_config has to run on the result. Its
 * problem is a value, which to_text turns into a message that starts with the setting's path.
 */
#include "core/bot/commands/bot_modules.hpp"

#include "base/json/form.hpp"
#include "base/overload.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

// With kAllDefault a missing field keeps the default from its struct. Field order counts in these
// forms: it is the order of the written text, and a record may also be read from an array by
// position.
CORVALITH_JSON_RECORD_FORM(Toggle, "Toggle", json::kAllDefault, json::field("enabled", &Toggle::enabled))
CORVALITH_JSON_RECORD_FORM(RouletteConfig, "RouletteConfig", json::kAllDefault,
                           json::field("enabled", &RouletteConfig::enabled),
                           json::field("min_bet", &RouletteConfig::min_bet),
                           json::field("max_bet", &RouletteConfig::max_bet),
                           json::field("win_percent", &RouletteConfig::win_percent))
CORVALITH_JSON_RECORD_FORM(DuelConfig, "DuelConfig", json::kAllDefault, json::field("enabled", &DuelConfig::enabled),
                           json::field("max_bet", &DuelConfig::max_bet), json::field("accept_s", &DuelConfig::accept_s))
CORVALITH_JSON_RECORD_FORM(GameTitleConfig, "GameTitleConfig", json::kAllDefault,
                           json::field("enabled", &GameTitleConfig::enabled),
                           json::field("mods_can_change", &GameTitleConfig::mods_can_change))
CORVALITH_JSON_RECORD_FORM(ShoutoutConfig, "ShoutoutConfig", json::kAllDefault,
                           json::field("enabled", &ShoutoutConfig::enabled),
                           json::field("template", &ShoutoutConfig::template_text))
CORVALITH_JSON_RECORD_FORM(ModulesConfig, "ModulesConfig", json::kAllDefault,
                           json::field("eight_ball", &ModulesConfig::eight_ball),
                           json::field("roulette", &ModulesConfig::roulette), json::field("duel", &ModulesConfig::duel),
                           json::field("dice", &ModulesConfig::dice), json::field("followage", &ModulesConfig::followage),
                           json::field("watchtime", &ModulesConfig::watchtime),
                           json::field("uptime", &ModulesConfig::uptime),
                           json::field("game_title", &ModulesConfig::game_title),
                           json::field("shoutout", &ModulesConfig::shoutout), json::field("quotes", &ModulesConfig::quotes))

std::string shoutout_template_error_text(const TemplateError& error) {
  // The template's own error does not say which setting it came from, so the path is put in front.
  return "shoutout.template: " + template_error_text(error);
}

std::string to_text(const ModulesProblem& problem) {
  using Fixed = modules_problem::Fixed;
  // ModulesProblem derives from std::variant, so it is cast to that base before the visit.
  return std::visit(
      base::Overload{
          [](Fixed f) -> std::string {
            switch (f) {
              case Fixed::WinPercent: return "roulette.win_percent: between 1 and 99.";
              case Fixed::RouletteBets:
                return "roulette: the smallest bet is at least 1 and no more than the biggest (up to 1,000,000,000).";
              case Fixed::DuelBet: return "duel.max_bet: between 1 and 1,000,000,000.";
              case Fixed::DuelAccept: return "duel.accept_s: between 10 and 300 seconds.";
              case Fixed::ShoutoutLength: return "shoutout.template: write 1 to 300 characters.";
            }
            // Each named enumerator returns above, so only a value outside the enum gets here. A
            // new enumerator needs its text in the switch, or its message is empty.
            return {};
          },
          [](const modules_problem::BadShoutout& e) { return shoutout_template_error_text(e.error); },
      },
      static_cast<const ModulesProblem::variant&>(problem));
}

// Stops at the first problem, in the order below, and returns none when the document passes.
// Switched-off modules are checked too, so their numbers are already in range when someone turns
// them on.
std::optional<ModulesProblem> validate_modules_config(const ModulesConfig& c) {
  using Fixed = modules_problem::Fixed;
  if (c.roulette.win_percent < 1 || c.roulette.win_percent > 99) return Fixed::WinPercent;
  // Together these keep 1 <= min_bet <= max_bet <= 1,000,000,000. Equal bets pass, while a
  // smallest bet of 500 with a biggest of 100 does not.
  if (c.roulette.min_bet < 1 || c.roulette.max_bet > 1'000'000'000 || c.roulette.max_bet < c.roulette.min_bet) {
    return Fixed::RouletteBets;
  }
  if (c.duel.max_bet < 1 || c.duel.max_bet > 1'000'000'000) return Fixed::DuelBet;
  if (c.duel.accept_s < 10 || c.duel.accept_s > 300) return Fixed::DuelAccept;
  // Blanks at the ends don't count, so a template of spaces has length 0 and is refused. The
  // config itself is not trimmed.
  std::string_view shout = base::trim(c.shoutout.template_text);
  std::size_t chars = base::count_chars(shout);
  if (chars < 1 || chars > 300) return Fixed::ShoutoutLength;
  // Parsed only to find errors; the parts are thrown away. The length check comes first, so an
  // empty template gets the length message.
  if (auto parts = parse_template(shout); !parts) return modules_problem::BadShoutout{std::move(parts.error())};
  return std::nullopt;
}

}  // namespace corvalith::core
