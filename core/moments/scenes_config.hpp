// The Studio's scene automations (settings key "studio_scenes"): scenes
// moderators may pick from chat, Alt+1 to Alt+9 scenes, the be-right-back
// scene, game scenes and the event rules that put a scene or a source on for
// a while. Its check before it is stored, whether an event fires an event
// rule, and the scene a moderator's typed name picks.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/event.hpp"

namespace corvalith::core {

struct GameScene {
  std::string app;  // the game's program
  std::string scene;
  bool operator==(const GameScene&) const = default;
};
CORVALITH_JSON_RECORD(GameScene);

enum class RuleEvent : std::uint8_t { Follow, Sub, Gift, Raid, Money };
CORVALITH_JSON_ENUM(RuleEvent);

struct EventRule {
  RuleEvent when = RuleEvent::Follow;
  std::uint32_t min = 0;  // gift count, raid viewers, or amount
  std::optional<std::string> scene;
  std::optional<std::string> source;
  std::uint32_t seconds = 10;  // a document must give it
  bool operator==(const EventRule&) const = default;
};
CORVALITH_JSON_RECORD(EventRule);

struct ScenesConfig {
  bool chat_enabled = false;
  std::vector<std::string> chat_allowed;
  std::vector<std::string> hotkeys;
  std::optional<std::string> brb_scene;
  bool brb_on_ads = false;
  bool brb_when_black = false;
  std::vector<std::string> brb_mute;
  bool clip_command = true;
  bool clip_on_big_moments = false;
  bool vertical_clips = false;
  bool vertical_fill = false;
  std::uint32_t away_minutes = 0;
  bool clip_by_voice = false;
  bool clip_captions = false;
  bool voice_commands = false;
  bool keep_transcript = false;
  std::vector<GameScene> game_scenes;
  std::vector<EventRule> event_rules;
  bool operator==(const ScenesConfig&) const = default;
};
CORVALITH_JSON_RECORD(ScenesConfig);

// 1 to 100 characters, none of them a control character; not trimmed.
bool is_valid_name(std::string_view text);

// How long an ad break holds the BRB scene: the break's seconds, 15 to 600.
inline constexpr std::uint32_t kAdBreakBrbMinSeconds = 15;
inline constexpr std::uint32_t kAdBreakBrbMaxSeconds = 600;
[[nodiscard]] std::uint32_t ad_break_brb_seconds(std::uint32_t seconds);

// What is wrong with scene control settings, by field.
namespace scenes_config_problem {
enum class Fixed : std::uint8_t {
  ChatAllowedCount,  // "chat_allowed: 50 scenes at most."
  GameScenesCount,   // "game_scenes: 20 at most."
  EventRulesCount,   // "event_rules: 20 at most."
  AwayMinutes,       // "away_minutes: 0 (off) to 60 minutes."
  HotkeysCount,      // "hotkeys: 9 at most (Alt+1 to Alt+9)."
  BrbMuteCount,      // "brb_mute: 10 inputs at most."
  BrbForAds,         // "brb_scene: pick the BRB scene to switch to during ads."
  BrbWhenBlack,      // "brb_scene: pick the BRB scene to switch to when a camera goes black."
  BrbName,           // "brb_scene: a scene name of 1 to 100 characters."
};
struct GameSceneText { std::size_t index = 0; std::string_view field; };  // "game_scenes.0.app: 1 to 100 characters on one line."
enum class RuleField : std::uint8_t {
  SceneOrSource,  // "event_rules.0: a scene or a source, one of them."
  Name,           // "event_rules.0: names are 1 to 100 characters."
  Seconds,        // "event_rules.0.seconds: 1 to 600."
  Min,            // "event_rules.0.min: 0 to 1000000."
};
struct EventRuleProblem { std::size_t index = 0; RuleField field = RuleField::Name; };
struct BadNames { std::string_view field; };  // "hotkeys: names are 1 to 100 characters."
}  // namespace scenes_config_problem

struct ScenesConfigProblem
    : std::variant<scenes_config_problem::Fixed, scenes_config_problem::GameSceneText,
                   scenes_config_problem::EventRuleProblem, scenes_config_problem::BadNames> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const ScenesConfigProblem& problem);

[[nodiscard]] std::optional<ScenesConfigProblem> validate_scenes_config(const ScenesConfig& config);

bool event_rule_matches(const EventRule& rule, const EventKind& kind);

// Why a scene typed in chat picks none; its text is the reply for chat.
namespace scene_pick {
struct NoneAllowed {};                                // "No scenes allowed from chat yet: tick some in Scene control."
struct NoName { std::vector<std::string> allowed; };  // "Scenes: Main, Game."
struct Ambiguous { std::vector<std::string> matches; };  // "Which one? Gameplay, Game."
struct Unknown { std::string typed; };                // "\"Intermission\" isn't a scene mods can switch to."
}  // namespace scene_pick
struct ScenePickMiss : std::variant<scene_pick::NoneAllowed, scene_pick::NoName, scene_pick::Ambiguous, scene_pick::Unknown> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const ScenePickMiss& miss);

// One of the allowed names (as the list spells it).
[[nodiscard]] std::expected<std::string_view, ScenePickMiss> pick_chat_scene(std::span<const std::string> allowed,
                                                                             std::string_view typed);

}  // namespace corvalith::core
