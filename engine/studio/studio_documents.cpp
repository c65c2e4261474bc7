/*
 * Ties each Studio settings record to its JSON shape: the key for each member, and what a document
 * may leave out. Leniency comes from a flag on one field or from kAllDefault on a whole record,
 * and a missing member then keeps its initializer from the header. The forms nest, so reading a
 * ShowConfig also goes through those of AtZero and LiveWatchConfig, each with its own rules. Field
 * order is part of the format, because text is written in that order and a record given as an
 * array is read by position.
 */
#include "engine/studio/studio_documents.hpp"

#include "base/json/form.hpp"

namespace corvalith::engine {

namespace {
// Lets a key be absent, in which case the member keeps its initializer. Fields without it are
// required unless their type is std::optional.
constexpr unsigned D = json::kDefault;
}

// {} reads as on, because the initializer is true.
CORVALITH_JSON_RECORD_FORM(Toggle, "Toggle", json::field("enabled", &Toggle::enabled, D));

// A document holding only {"enabled":true} gets min_bet 10, max_bet 10000 and win_percent 45.
CORVALITH_JSON_RECORD_FORM(RouletteConfig, "RouletteConfig", json::field("enabled", &RouletteConfig::enabled, D),
                           json::field("min_bet", &RouletteConfig::min_bet, D),
                           json::field("max_bet", &RouletteConfig::max_bet, D),
                           json::field("win_percent", &RouletteConfig::win_percent, D));

CORVALITH_JSON_RECORD_FORM(DuelConfig, "DuelConfig", json::field("enabled", &DuelConfig::enabled, D),
                           json::field("max_bet", &DuelConfig::max_bet, D),
                           json::field("accept_s", &DuelConfig::accept_s, D));

CORVALITH_JSON_RECORD_FORM(GameTitleConfig, "GameTitleConfig", json::field("enabled", &GameTitleConfig::enabled, D),
                           json::field("mods_can_change", &GameTitleConfig::mods_can_change, D));

// The key and member names differ because template is a C++ keyword; changing the key would keep
// stored texts from reaching template_text.
CORVALITH_JSON_RECORD_FORM(ShoutoutConfig, "ShoutoutConfig", json::field("enabled", &ShoutoutConfig::enabled, D),
                           json::field("template", &ShoutoutConfig::template_text, D));

// Defaults apply level by level: {"roulette":{"enabled":true}} leaves max_bet at 10000 and gives
// the modules it doesn't name their own defaults. A module named twice makes the document fail.
CORVALITH_JSON_RECORD_FORM(ModulesConfig, "ModulesConfig", json::kAllDefault,
                           json::field("eight_ball", &ModulesConfig::eight_ball),
                           json::field("roulette", &ModulesConfig::roulette),
                           json::field("duel", &ModulesConfig::duel), json::field("dice", &ModulesConfig::dice),
                           json::field("followage", &ModulesConfig::followage),
                           json::field("watchtime", &ModulesConfig::watchtime),
                           json::field("uptime", &ModulesConfig::uptime),
                           json::field("game_title", &ModulesConfig::game_title),
                           json::field("shoutout", &ModulesConfig::shoutout),
                           json::field("quotes", &ModulesConfig::quotes));

// Both fields are required. In the array form ["game.exe","Game"] the first item is app and the
// second scene, so swapping these fields would swap their meaning.
CORVALITH_JSON_RECORD_FORM(GameScene, "GameScene", json::field("app", &GameScene::app),
                           json::field("scene", &GameScene::scene));

// The words pair with the enumerators by position, so both lists must keep the same order.
// Matching is exact: "follow" is read, "Follow" is refused.
CORVALITH_JSON_ENUM_FORM(RuleEvent, "follow", "sub", "gift", "raid", "money");

// Only when and seconds must be present. As an array, ["gift",3,null,"Confetti",5] gives min 3, no
// scene, source Confetti and seconds 5. kSkipNone leaves an empty scene or source out of the
// written object, while min is written even when 0.
CORVALITH_JSON_RECORD_FORM(EventRule, "EventRule", json::field("when", &EventRule::when),
                           json::field("min", &EventRule::min, D),
                           json::field("scene", &EventRule::scene, json::kSkipNone),
                           json::field("source", &EventRule::source, json::kSkipNone),
                           json::field("seconds", &EventRule::seconds));

// kAllDefault doesn't reach into the lists: a missing event_rules is an empty list, but a listed
// rule without seconds makes the whole document fail.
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
                           json::field("event_rules", &ScenesConfig::event_rules));

// Numbers are limited only by their C++ type, so volume 250 is read as it stands and 256 fails.
CORVALITH_JSON_RECORD_FORM(MomentsConfig, "MomentsConfig", json::kAllDefault,
                           json::field("big_tip", &MomentsConfig::big_tip),
                           json::field("big_gift_value", &MomentsConfig::big_gift_value),
                           json::field("big_sub_gift", &MomentsConfig::big_sub_gift),
                           json::field("raid_viewers", &MomentsConfig::raid_viewers),
                           json::field("first_chatters", &MomentsConfig::first_chatters),
                           json::field("sound", &MomentsConfig::sound),
                           json::field("volume", &MomentsConfig::volume),
                           json::field("markers", &MomentsConfig::markers),
                           json::field("spike_factor", &MomentsConfig::spike_factor),
                           json::field("spike_min", &MomentsConfig::spike_min),
                           json::field("twitch_markers", &MomentsConfig::twitch_markers),
                           json::field("youtube_chapters", &MomentsConfig::youtube_chapters));

// The key is "switch", a C++ keyword, hence the longer member name. {"unmute":true} keeps
// switch_scene and marker true.
CORVALITH_JSON_RECORD_FORM(AtZero, "AtZero", json::kAllDefault, json::field("switch", &AtZero::switch_scene),
                           json::field("unmute", &AtZero::unmute),
                           json::field("start_stream", &AtZero::start_stream),
                           json::field("record", &AtZero::record), json::field("chat", &AtZero::chat),
                           json::field("marker", &AtZero::marker));

CORVALITH_JSON_RECORD_FORM(LiveWatchConfig, "LiveWatchConfig", json::kAllDefault,
                           json::field("on", &LiveWatchConfig::on),
                           json::field("mic_silent_s", &LiveWatchConfig::mic_silent_s),
                           json::field("camera_black_s", &LiveWatchConfig::camera_black_s),
                           json::field("camera_frozen_s", &LiveWatchConfig::camera_frozen_s),
                           json::field("destination_down_s", &LiveWatchConfig::destination_down_s));

// recap_message tells a missing key from null: missing gives the default text, null gives no
// message. An empty one is therefore written as null; with kSkipNone it would vanish from the text
// and the default would return at the next read.
CORVALITH_JSON_RECORD_FORM(ShowConfig, "ShowConfig", json::kAllDefault,
                           json::field("preset_id", &ShowConfig::preset_id),
                           json::field("starting_scene", &ShowConfig::starting_scene),
                           json::field("countdown_s", &ShowConfig::countdown_s),
                           json::field("live_scene", &ShowConfig::live_scene),
                           json::field("alerts_on", &ShowConfig::alerts_on),
                           json::field("discord", &ShowConfig::discord),
                           json::field("bot_on", &ShowConfig::bot_on),
                           json::field("replay_buffer", &ShowConfig::replay_buffer),
                           json::field("start_stream", &ShowConfig::start_stream),
                           json::field("ending_scene", &ShowConfig::ending_scene),
                           json::field("stop_stream", &ShowConfig::stop_stream),
                           json::field("stop_delay_s", &ShowConfig::stop_delay_s),
                           json::field("recap_message", &ShowConfig::recap_message),
                           json::field("mic_sources", &ShowConfig::mic_sources),
                           json::field("cam_sources", &ShowConfig::cam_sources),
                           json::field("min_disk_gb", &ShowConfig::min_disk_gb),
                           json::field("platforms", &ShowConfig::platforms),
                           json::field("at_zero", &ShowConfig::at_zero), json::field("watch", &ShowConfig::watch));

// Only name is required. command may be absent without D because it is an optional; reply and
// enabled need the flag.
CORVALITH_JSON_RECORD_FORM(CounterDef, "CounterDef", json::field("name", &CounterDef::name),
                           json::field("command", &CounterDef::command),
                           json::field("reply", &CounterDef::reply, D),
                           json::field("enabled", &CounterDef::enabled, D));

// encoder_id, max_mpx_s, measured_at and host_sig are required, so a partial record fails instead
// of passing off the initial zeros as results.
CORVALITH_JSON_RECORD_FORM(PersistedStudioBench, "PersistedStudioBench",
                           json::field("encoder_id", &PersistedStudioBench::encoder_id),
                           json::field("is_software", &PersistedStudioBench::is_software, D),
                           json::field("max_mpx_s", &PersistedStudioBench::max_mpx_s),
                           json::field("max_sessions_ok", &PersistedStudioBench::max_sessions_ok),
                           json::field("measured_at", &PersistedStudioBench::measured_at),
                           json::field("host_sig", &PersistedStudioBench::host_sig));

}  // namespace corvalith::engine
