// The Studio tools' settings documents: the chat-bot modules, the scene
// automations with their game scenes and event rules, the big-moment thresholds,
// the show sequence, the chat counters and the last encoder benchmark. Each
// member a stored document leaves out takes the default written here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/platform.hpp"

namespace corvalith::engine {

// For modules with nothing to set but on or off. Here and in the records below, == compares member
// by member, so two whole documents can be checked for a change.
struct Toggle {
  bool enabled = true;
  bool operator==(const Toggle&) const = default;
};
CORVALITH_JSON_RECORD(Toggle);

struct RouletteConfig {
  bool enabled = false;
  std::uint64_t min_bet = 10;
  std::uint64_t max_bet = 10000;
  // The type admits values up to 255; the record itself sets no tighter bound.
  std::uint8_t win_percent = 45;
  bool operator==(const RouletteConfig&) const = default;
};
CORVALITH_JSON_RECORD(RouletteConfig);

struct DuelConfig {
  bool enabled = false;
  std::uint64_t max_bet = 10000;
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

// Used when a document has no template. The view points at a literal, which lives as long as the
// program, so the initializer below can copy it at any time; std::string is spelled out there
// because the conversion from a view is explicit.
inline constexpr std::string_view kDefaultShoutout = "Go show some love to {target}! {target_game_note} {url}";

struct ShoutoutConfig {
  bool enabled = true;
  std::string template_text = std::string(kDefaultShoutout);  // "template"
  bool operator==(const ShoutoutConfig&) const = default;
};
CORVALITH_JSON_RECORD(ShoutoutConfig);

// Every chat-bot module is on except the two betting games.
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

struct GameScene {
  std::string app;
  std::string scene;
  bool operator==(const GameScene&) const = default;
};
CORVALITH_JSON_RECORD(GameScene);

// The JSON form names these by position, so adding, removing or moving an enumerator needs the
// same change in its list of words.
enum class RuleEvent : std::uint8_t { Follow, Sub, Gift, Raid, Money };
CORVALITH_JSON_ENUM(RuleEvent);

// A document must give when and seconds even though they have initializers here, which only serve
// rules built in code. min may be left out and is then 0.
struct EventRule {
  RuleEvent when = RuleEvent::Follow;
  std::uint32_t min = 0;
  // Empty when the document leaves it out, and then not written back either.
  std::optional<std::string> scene;
  std::optional<std::string> source;
  std::uint32_t seconds = 0;
  bool operator==(const EventRule&) const = default;
};
CORVALITH_JSON_RECORD(EventRule);

// Of the flags only clip_command starts on; the lists start empty and brb_scene unset.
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

struct MomentsConfig {
  std::uint64_t big_tip = 500;
  std::uint64_t big_gift_value = 500;
  std::uint32_t big_sub_gift = 5;
  std::uint32_t raid_viewers = 1;
  bool first_chatters = true;
  std::string sound = "chime";
  std::uint8_t volume = 70;
  bool markers = true;
  std::uint32_t spike_factor = 3;
  std::uint32_t spike_min = 15;
  bool twitch_markers = false;
  bool youtube_chapters = false;
  bool operator==(const MomentsConfig&) const = default;
};
CORVALITH_JSON_RECORD(MomentsConfig);

// By default switch_scene and marker are on, and the other actions have to be asked for.
struct AtZero {
  bool switch_scene = true;  // "switch"
  bool unmute = false;
  bool start_stream = false;
  bool record = false;
  std::optional<std::string> chat;
  bool marker = true;
  bool operator==(const AtZero&) const = default;
};
CORVALITH_JSON_RECORD(AtZero);

struct LiveWatchConfig {
  bool on = true;
  std::uint32_t mic_silent_s = 120;
  std::uint32_t camera_black_s = 10;
  std::uint32_t camera_frozen_s = 30;
  std::uint32_t destination_down_s = 30;
  bool operator==(const LiveWatchConfig&) const = default;
};
CORVALITH_JSON_RECORD(LiveWatchConfig);

inline constexpr std::string_view kDefaultRecap = "Thanks for hanging out! Big love to {thanks}. See you next stream.";

struct ShowConfig {
  std::optional<std::string> preset_id;
  std::optional<std::string> starting_scene;
  std::uint32_t countdown_s = 0;
  std::optional<std::string> live_scene;
  bool alerts_on = true;
  bool discord = true;
  bool bot_on = true;
  bool replay_buffer = false;
  bool start_stream = false;
  std::optional<std::string> ending_scene;
  bool stop_stream = false;
  std::uint32_t stop_delay_s = 30;
  // Starts with a text rather than empty, so an empty optional is a choice and not the result of a
  // missing key. Code that wants no message has to reset it, since a new ShowConfig carries the
  // default.
  std::optional<std::string> recap_message = std::string(kDefaultRecap);
  std::vector<std::string> mic_sources;
  std::vector<std::string> cam_sources;
  std::uint32_t min_disk_gb = 10;
  std::vector<core::Platform> platforms;
  // A document without at_zero gets a default AtZero; one that gives part of it changes just those
  // members.
  AtZero at_zero;
  LiveWatchConfig watch;
  bool operator==(const ShowConfig&) const = default;
};
CORVALITH_JSON_RECORD(ShowConfig);

// The braces are ordinary characters to this record and its JSON form, which keep the text
// unfilled.
inline constexpr std::string_view kDefaultCounterReply = "{counter}: {count}";

struct CounterDef {
  std::string name;
  std::optional<std::string> command;
  std::string reply = std::string(kDefaultCounterReply);
  bool enabled = true;
  bool operator==(const CounterDef&) const = default;
};
CORVALITH_JSON_RECORD(CounterDef);

// The zeros and empty strings are starting values for code that fills one in; a stored record has
// to bring its own encoder_id, max_mpx_s, measured_at and host_sig.
struct PersistedStudioBench {
  std::string encoder_id;
  bool is_software = false;
  double max_mpx_s = 0;
  // Empty differs from 0: no number was stored, as opposed to a stored number of zero.
  std::optional<std::uint32_t> max_sessions_ok;
  std::int64_t measured_at = 0;
  std::string host_sig;
  bool operator==(const PersistedStudioBench&) const = default;
};
CORVALITH_JSON_RECORD(PersistedStudioBench);

}  // namespace corvalith::engine
