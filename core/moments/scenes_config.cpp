/*
 * Gives the scene settings their JSON form, checks them, and decides what they mean for an event
 * or a typed scene name. Reading a document enforces shape and required fields;
 * validate_scenes_config then applies the limits and stops at the first problem, which to_text
 * turns into a message naming the field. event_rule_matches and pick_chat_scene work on what they
 * are handed and do not check it again.
 */
#include "core/moments/scenes_config.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/overload.hpp"
#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/model/currency.hpp"

namespace corvalith::core {

// Neither field has kDefault, so an entry without its app is refused. The order of the fields
// matters too: an entry may be written as an array, and ["game.exe","Game"] is read by position,
// app first.
CORVALITH_JSON_RECORD_FORM(GameScene, "GameScene", json::field("app", &GameScene::app),
                           json::field("scene", &GameScene::scene))

CORVALITH_JSON_ENUM_FORM(RuleEvent, "follow", "sub", "gift", "raid", "money")

// A rule without its length is refused: no length is safe to guess.
CORVALITH_JSON_RECORD_FORM(EventRule, "EventRule", json::field("when", &EventRule::when),
                           json::field("min", &EventRule::min, json::kDefault),
                           json::field("scene", &EventRule::scene, json::kDefault | json::kSkipNone),
                           json::field("source", &EventRule::source, json::kDefault | json::kSkipNone),
                           json::field("seconds", &EventRule::seconds))

CORVALITH_JSON_RECORD_FORM(ScenesConfig, "ScenesConfig", json::kAllDefault,
                           json::field("chat_enabled", &ScenesConfig::chat_enabled),
                           json::field("chat_allowed", &ScenesConfig::chat_allowed),
                           json::field("hotkeys", &ScenesConfig::hotkeys),
                           json::field("brb_scene", &ScenesConfig::brb_scene),
                           json::field("brb_on_ads", &ScenesConfig::brb_on_ads),
                           json::field("brb_when_black", &ScenesConfig::brb_when_black),
                           json::field("brb_mute", &ScenesConfig::brb_mute),
                           json::field("clip_command", &ScenesConfig::clip_command),
                           json::field("clip_on_big_moments", &ScenesConfig::clip_on_big_moments),
                           json::field("vertical_clips", &ScenesConfig::vertical_clips),
                           json::field("vertical_fill", &ScenesConfig::vertical_fill),
                           json::field("away_minutes", &ScenesConfig::away_minutes),
                           json::field("clip_by_voice", &ScenesConfig::clip_by_voice),
                           json::field("clip_captions", &ScenesConfig::clip_captions),
                           json::field("voice_commands", &ScenesConfig::voice_commands),
                           json::field("keep_transcript", &ScenesConfig::keep_transcript),
                           json::field("game_scenes", &ScenesConfig::game_scenes),
                           json::field("event_rules", &ScenesConfig::event_rules))

bool is_valid_name(std::string_view text) {
  const std::size_t n = base::count_chars(text);
  return n >= 1 && n <= 100 && !base::has_control(text);
}

std::uint32_t ad_break_brb_seconds(std::uint32_t seconds) {
  // 0 gives 15, 16 stays 16 and 3600 gives 600. std::clamp needs the minimum not to exceed the
  // maximum, so keep the two constants in that order.
  return std::clamp(seconds, kAdBreakBrbMinSeconds, kAdBreakBrbMaxSeconds);
}

std::string to_text(const ScenesConfigProblem& problem) {
  using namespace scenes_config_problem;
  // std::visit needs one return type from all the handlers, so those returning a literal or {}
  // spell out std::string. A new alternative in the variant needs a handler here, or the code does
  // not compile.
  return std::visit(
      base::Overload{
          [](Fixed f) -> std::string {
            switch (f) {
              case Fixed::ChatAllowedCount: return "chat_allowed: 50 scenes at most.";
              case Fixed::GameScenesCount: return "game_scenes: 20 at most.";
              case Fixed::EventRulesCount: return "event_rules: 20 at most.";
              case Fixed::AwayMinutes: return "away_minutes: 0 (off) to 60 minutes.";
              case Fixed::HotkeysCount: return "hotkeys: 9 at most (Alt+1 to Alt+9).";
              case Fixed::BrbMuteCount: return "brb_mute: 10 inputs at most.";
              case Fixed::BrbForAds: return "brb_scene: pick the BRB scene to switch to during ads.";
              case Fixed::BrbWhenBlack: return "brb_scene: pick the BRB scene to switch to when a camera goes black.";
              case Fixed::BrbName: return "brb_scene: a scene name of 1 to 100 characters.";
            }
            return {};
          },
          [](const GameSceneText& p) {
            return fmt::format("game_scenes.{}.{}: 1 to 100 characters on one line.", p.index, p.field);
          },
          [](const EventRuleProblem& p) -> std::string {
            switch (p.field) {
              case RuleField::SceneOrSource: return fmt::format("event_rules.{}: a scene or a source, one of them.", p.index);
              case RuleField::Name: return fmt::format("event_rules.{}: names are 1 to 100 characters.", p.index);
              case RuleField::Seconds: return fmt::format("event_rules.{}.seconds: 1 to 600.", p.index);
              case RuleField::Min: return fmt::format("event_rules.{}.min: 0 to 1000000.", p.index);
            }
            return {};
          },
          [](const BadNames& p) { return fmt::format("{}: names are 1 to 100 characters.", p.field); },
      },
      static_cast<const ScenesConfigProblem::variant&>(problem));
}

// The order of the checks decides which message shows when several things are wrong: game scenes
// come before event rules, then the remaining limits, the name lists and last the BRB scene.
std::optional<ScenesConfigProblem> validate_scenes_config(const ScenesConfig& c) {
  using namespace scenes_config_problem;
  if (c.chat_allowed.size() > 50) return Fixed::ChatAllowedCount;
  if (c.game_scenes.size() > 20) return Fixed::GameScenesCount;
  for (std::size_t i = 0; i < c.game_scenes.size(); ++i) {
    // The field names are string literals, so the string_view kept in GameSceneText stays valid
    // after this function returns.
    const std::pair<const char*, const std::string*> fields[] = {{"app", &c.game_scenes[i].app},
                                                                 {"scene", &c.game_scenes[i].scene}};
    for (auto [field, value] : fields) {
      // Length is judged after trimming: two spaces count as 0 and are refused, while 100 letters
      // and a trailing space pass. The stored value keeps its spaces.
      std::string_view v = base::trim(*value);
      std::size_t n = base::count_chars(v);
      if (n == 0 || n > 100 || v.find('\n') != std::string_view::npos) {
        return GameSceneText{i, field};
      }
    }
  }
  if (c.event_rules.size() > 20) return Fixed::EventRulesCount;
  for (std::size_t i = 0; i < c.event_rules.size(); ++i) {
    const EventRule& r = c.event_rules[i];
    // Equal means both are set or neither is. Past this line exactly one has a value, which the
    // dereference below relies on.
    if (r.scene.has_value() == r.source.has_value()) return EventRuleProblem{i, RuleField::SceneOrSource};
    if (!is_valid_name(r.scene ? *r.scene : *r.source)) return EventRuleProblem{i, RuleField::Name};
    if (r.seconds < 1 || r.seconds > 600) return EventRuleProblem{i, RuleField::Seconds};
    if (r.min > 1'000'000) return EventRuleProblem{i, RuleField::Min};
  }
  if (c.away_minutes > 60) return Fixed::AwayMinutes;
  if (c.hotkeys.size() > 9) return Fixed::HotkeysCount;
  if (c.brb_mute.size() > 10) return Fixed::BrbMuteCount;
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {"chat_allowed", &c.chat_allowed}, {"hotkeys", &c.hotkeys}, {"brb_mute", &c.brb_mute}};
  for (auto [field, list] : lists) {
    // The three counts were checked above, so at most 50 + 9 + 10 = 69 names are looked at. Unlike
    // game scenes, these are not trimmed.
    if (!std::all_of(list->begin(), list->end(), is_valid_name)) return BadNames{field};
  }
  // A missing BRB scene is a problem only when something would switch to it; with both switches
  // on, the ads message comes first.
  if (!c.brb_scene) {
    if (c.brb_on_ads) return Fixed::BrbForAds;
    if (c.brb_when_black) return Fixed::BrbWhenBlack;
  } else if (!is_valid_name(*c.brb_scene)) {
    return Fixed::BrbName;
  }
  return std::nullopt;
}

// Follow and Sub rules ignore min; the others treat it as an inclusive threshold. An event of
// another kind gives a null std::get_if and so false.
bool event_rule_matches(const EventRule& rule, const EventKind& kind) {
  switch (rule.when) {
    case RuleEvent::Follow:
      return std::holds_alternative<EventKind::Follow>(kind);
    case RuleEvent::Sub: {
      const auto* sub = std::get_if<EventKind::Subscription>(&kind);
      // A subscription somebody gifted does not count as a sub; Gift rules look at GiftBatch
      // instead.
      return sub && !sub->gifted_by;
    }
    case RuleEvent::Gift: {
      const auto* gift = std::get_if<EventKind::GiftBatch>(&kind);
      // A min of 0 is raised to 1, so a batch with a count of 0 never fires a rule.
      return gift && gift->count >= std::max<std::uint32_t>(rule.min, 1);
    }
    case RuleEvent::Raid: {
      const auto* raid = std::get_if<EventKind::Raid>(&kind);
      return raid && raid->viewers >= rule.min;
    }
    case RuleEvent::Money: {
      // A platform gift is compared by its raw amount, without major_amount: 100 meets a min of
      // 100.
      if (const auto* gift = std::get_if<EventKind::PlatformGift>(&kind)) return gift->value.amount >= rule.min;
      const Money* money = nullptr;
      if (const auto* paid = std::get_if<EventKind::PaidMessage>(&kind)) money = &paid->money;
      // A tip counts only once captured. An event holds one alternative, so at most one of these
      // two lookups sets money.
      if (const auto* tip = std::get_if<EventKind::Tip>(&kind); tip && tip->status == TipStatus::Captured) money = &tip->money;
      // Here min is in major units: 500 minor units of USD are 5 and meet a min of 5, 499 do not.
      // For other kinds of event money is still null.
      return money && major_amount(*money) >= static_cast<double>(rule.min);
    }
  }
  return false;
}

std::string to_text(const ScenePickMiss& miss) {
  using namespace scene_pick;
  return std::visit(base::Overload{
                        [](const NoneAllowed&) -> std::string {
                          return "No scenes allowed from chat yet: tick some in Scene control.";
                        },
                        [](const NoName& m) { return fmt::format("Scenes: {}.", fmt::join(m.allowed, ", ")); },
                        [](const Ambiguous& m) { return fmt::format("Which one? {}.", fmt::join(m.matches, ", ")); },
                        [](const Unknown& m) {
                          return fmt::format("\"{}\" isn't a scene mods can switch to.", base::take_chars(m.typed, 40));
                        },
                    },
                    static_cast<const ScenePickMiss::variant&>(miss));
}

// The view returned points into allowed, so the caller's strings must outlive it; the misses hold
// their own copies.
std::expected<std::string_view, ScenePickMiss> pick_chat_scene(std::span<const std::string> allowed,
                                                               std::string_view typed) {
  typed = base::trim(typed);
  if (typed.empty()) {
    if (allowed.empty()) return std::unexpected(scene_pick::NoneAllowed{});
    return std::unexpected(scene_pick::NoName{{allowed.begin(), allowed.end()}});
  }
  // A full match is tried first, or "game" would be ambiguous between "Gameplay" and "Game". Only
  // ASCII letters ignore case here.
  for (const auto& name : allowed) {
    if (base::eq_ignore_ascii_case(name, typed)) return std::string_view(name);
  }
  // Lower-casing here goes beyond ASCII, so typing "écran" finds "Écran" in this step.
  std::string low = base::to_lower(typed);
  std::vector<std::string_view> found;
  for (const auto& name : allowed) {
    if (base::to_lower(name).starts_with(low)) found.push_back(name);
  }
  if (found.size() == 1) return found.front();
  if (found.size() > 1) return std::unexpected(scene_pick::Ambiguous{{found.begin(), found.end()}});
  return std::unexpected(scene_pick::Unknown{std::string(typed)});
}

}  // namespace corvalith::core
