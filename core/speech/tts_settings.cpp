/*
 * Ties the text-to-speech settings structs to their JSON form and hands out their default values.
 * Each record form pairs a key with a member, and that one list serves both reading and writing.
 * Its order matters: output follows it, and a record given as an array fills the members by
 * position. With kAllDefault, a member absent from the input keeps its initialiser.
 */
#include "core/speech/tts_settings.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

// The strings stand in enumerator order, and reading is case-sensitive, so "Everyone" is refused.
CORVALITH_JSON_ENUM_FORM(ChatTtsMode, "everyone", "subs_mods", "command")

CORVALITH_JSON_RECORD_FORM(ChatTtsConfig, "ChatTtsConfig", json::kAllDefault,
                           json::field("enabled", &ChatTtsConfig::enabled),
                           json::field("mode", &ChatTtsConfig::mode),
                           json::field("command", &ChatTtsConfig::command),
                           json::field("cooldown_s", &ChatTtsConfig::cooldown_s),
                           json::field("global_cooldown_s", &ChatTtsConfig::global_cooldown_s),
                           json::field("queue_limit", &ChatTtsConfig::queue_limit),
                           json::field("max_chars", &ChatTtsConfig::max_chars),
                           json::field("skip_links", &ChatTtsConfig::skip_links),
                           json::field("skip_emote_spam", &ChatTtsConfig::skip_emote_spam))

CORVALITH_JSON_RECORD_FORM(TtsPolicy, "TtsPolicy", json::kAllDefault,
                           json::field("enabled", &TtsPolicy::enabled),
                           json::field("voice", &TtsPolicy::voice),
                           json::field("min_amounts", &TtsPolicy::min_amounts),
                           json::field("min_platform_value", &TtsPolicy::min_platform_value),
                           json::field("max_chars", &TtsPolicy::max_chars),
                           json::field("read_names", &TtsPolicy::read_names),
                           json::field("hold_for_approval", &TtsPolicy::hold_for_approval),
                           json::field("chat", &TtsPolicy::chat))

ChatTtsConfig default_chat_tts_config() { return {}; }
// Each call builds a new value, so a caller may change min_amounts without touching later
// defaults.
TtsPolicy default_tts_policy() { return {}; }

}  // namespace corvalith::core
