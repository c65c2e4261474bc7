/*
 * Decides whether a text names a Studio shortcut action and whether a key text is well formed. An
 * action is tried as a plain name, then against the prefixes taking one name, those taking two,
 * and last "quick:". The first prefix that matches settles the answer, and the names behind it are
 * left to is_good_name.
 */
#include "studio/settings/shortcut_actions.hpp"

#include <algorithm>
#include <charconv>

#include "studio/scenes/name_rule.hpp"

namespace corvalith::studio {

namespace {

// The colon belongs to each prefix, so "screenshot:" with a name stays distinct from the plain
// "screenshot", and no prefix is the start of another.
constexpr std::array<std::string_view, 10> kOneNameForms{
    "scene:",       "mute:",         "push_to_talk:", "push_to_mute:",  "media_play_pause:",
    "media_restart:", "media_stop:", "media_next:",   "media_previous:", "screenshot:",
};
constexpr std::array<std::string_view, 7> kTwoNameForms{
    "show:", "hide:", "filter:", "push_show:", "push_hide:", "push_filter_on:", "push_filter_off:",
};

bool quick_number(std::string_view digits) {
  // One leading "+" is dropped by hand because from_chars doesn't accept it: "+5" and "05" both
  // count as 5, while "++5" fails the digit test.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return false;
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A number too large for unsigned comes back as an error code and is refused, like 0 and 11.
  return ec == std::errc{} && end == digits.data() + digits.size() && n >= 1 && n <= 10;
}

}  // namespace

bool is_studio_shortcut_action(std::string_view action) {
  if (std::ranges::find(kPlainShortcutActions, action) != kPlainShortcutActions.end()) return true;
  for (const auto form : kOneNameForms) {
    if (action.starts_with(form)) return is_good_name(action.substr(form.size()));
  }
  for (const auto form : kTwoNameForms) {
    if (!action.starts_with(form)) continue;
    const auto rest = action.substr(form.size());
    // "show:Main\nCamera" splits into "Main" and "Camera". Only the first line feed splits; a
    // later one stays in the second name and goes to the name rule with it.
    const auto feed = rest.find('\n');
    return feed != std::string_view::npos && is_good_name(rest.substr(0, feed)) &&
           is_good_name(rest.substr(feed + 1));
  }
  constexpr std::string_view kQuick = "quick:";
  return action.starts_with(kQuick) && quick_number(action.substr(kQuick.size()));
}

bool is_studio_shortcut_keys(std::string_view keys) {
  int count = 0;
  for (;;) {
    const auto bar = keys.find('|');
    const auto one = keys.substr(0, bar);
    // Empty pieces are refused, which also catches a trailing bar: "F9|" passes "F9", then leaves
    // an empty rest for the next round.
    if (++count > 4 || one.empty() || one.size() > 64) return false;
    const bool plain = std::ranges::all_of(one, [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+';
    });
    if (!plain) return false;
    if (bar == std::string_view::npos) return true;
    keys.remove_prefix(bar + 1);
  }
}

}  // namespace corvalith::studio
