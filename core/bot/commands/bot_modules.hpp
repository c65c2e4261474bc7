// The chat bot's built-in modules document (settings key "studio_modules"):
// a switch per module, and the settings of roulette, duels, the game and
// title commands and shout-outs; and its check before it is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/json/declare.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

struct Toggle {
  bool enabled = true;
  bool operator==(const Toggle&) const = default;
};
CORVALITH_JSON_RECORD(Toggle);

struct RouletteConfig {
  bool enabled = false;
  std::int64_t min_bet = 10;
  std::int64_t max_bet = 10000;
  std::uint8_t win_percent = 45;
  bool operator==(const RouletteConfig&) const = default;
};
CORVALITH_JSON_RECORD(RouletteConfig);

struct DuelConfig {
  bool enabled = false;
  std::int64_t max_bet = 10000;
  std::uint32_t accept_s = 60;
  bool operator==(const DuelConfig&) const = default;
};
CORVALITH_JSON_RECORD(DuelConfig);

struct GameTitleConfig {
  bool enabled = true;
  bool mods_can_change = true;
  bool operator==(const GameTitleConfig&) const = default;
};
CORVALITH_JSON_RECORD(GameTitleConfig);

struct ShoutoutConfig {
  bool enabled = true;
  std::string template_text = "Go show some love to {target}! {target_game_note} {url}";  // "template"
  bool operator==(const ShoutoutConfig&) const = default;
};
CORVALITH_JSON_RECORD(ShoutoutConfig);

struct ModulesConfig {
  Toggle eight_ball;
  RouletteConfig roulette;
  DuelConfig duel;
  Toggle dice;
  Toggle followage;
  Toggle watchtime;
  Toggle uptime;
  GameTitleConfig game_title;
  ShoutoutConfig shoutout;
  Toggle quotes;
  bool operator==(const ModulesConfig&) const = default;
};
CORVALITH_JSON_RECORD(ModulesConfig);

namespace modules_problem {
enum class Fixed : std::uint8_t {
  WinPercent,   // "roulette.win_percent: between 1 and 99."
  RouletteBets, // "roulette: the smallest bet is at least 1 and no more than the biggest (up to 1,000,000,000)."
  DuelBet,      // "duel.max_bet: between 1 and 1,000,000,000."
  DuelAccept,   // "duel.accept_s: between 10 and 300 seconds."
  ShoutoutLength,  // "shoutout.template: write 1 to 300 characters."
};
struct BadShoutout { TemplateError error; };  // "shoutout.template: a '{' at character 4 is never closed"
}  // namespace modules_problem

struct ModulesProblem : std::variant<modules_problem::Fixed, modules_problem::BadShoutout> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const ModulesProblem& problem);

[[nodiscard]] std::optional<ModulesProblem> validate_modules_config(const ModulesConfig& config);

// "shoutout.template: " and the template error's text.
std::string shoutout_template_error_text(const TemplateError& error);

}  // namespace corvalith::core
