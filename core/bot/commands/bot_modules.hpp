// The chat bot's built-in modules document (settings key "studio_modules"):
// a switch per module, and the settings of roulette, duels, the game and
// title commands and shout-outs; and its check before it is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

[[nodiscard]] std::optional<std::string> validate_modules_config(const ModulesConfig& config);

// "shoutout.template: " and the template error's text.
std::string shoutout_template_error_text(const TemplateError& error);

}  // namespace corvalith::core
