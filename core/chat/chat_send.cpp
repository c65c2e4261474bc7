/*
 * Cleans outgoing text and recognises other bots by name, in two independent functions that share
 * no changing state.
 */
#include "core/chat/chat_send.hpp"

#include <algorithm>
#include <array>

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {
namespace {

// Entries must be lowercase, as the name looked up is lowercased and then compared whole.
constexpr std::array<std::string_view, 17> kBots = {
    "nightbot",    "fossabot", "sery_bot",      "moobot",        "wizebot",       "streamelements",
    "streamlabs",  "streamstickers", "soundalerts", "own3d",     "botrix",        "botrixoficial",
    "kickbot",     "kofistreambot",  "commanderroot", "frostytoolsdotcom", "pokemoncommunitygame"};

}  // namespace

std::string sanitize_chat_text(std::string_view text) {
  const std::string spaced = base::controls_to_spaces(text);
  // Trimming first exposes a prefix behind spaces; the loop then removes stacked ones, so ". / .me
  // dances" ends as "me dances".
  std::string_view t = base::trim(spaced);
  while (t.starts_with('.') || t.starts_with('/')) t = base::trim_start(t.substr(1));
  // Cutting last keeps dropped prefixes from using up the limit.
  return std::string(base::take_chars(t, kChatTextMaxChars));
}

bool is_known_bot_name(std::string_view name) {
  std::string_view n = base::trim(name);
  while (n.starts_with('@')) n.remove_prefix(1);
  const std::string lowered = base::to_lower(n);
  return std::find(kBots.begin(), kBots.end(), lowered) != kBots.end();
}

}  // namespace corvalith::core
