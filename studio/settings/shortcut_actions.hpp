// The names a Studio shortcut can be bound to: the settings check refuses any
// other, and the desktop's shortcut runner acts on exactly these.
#pragma once

#include <array>
#include <string_view>

namespace corvalith::studio {

inline constexpr std::array<std::string_view, 30> kPlainShortcutActions{
    "go_live",          "end_stream",
    "record",           "start_record",
    "stop_record",      "pause_record",
    "unpause_record",   "split_record",
    "chapter",          "replay",
    "start_replay",     "stop_replay",
    "save_replay",      "virtualcam",
    "start_virtualcam", "stop_virtualcam",
    "studio_mode",      "transition",
    "swap_scenes",      "fade_to_black",
    "screenshot",       "vertical:show_preview",
    "vertical:hide_preview", "vertical:toggle_preview",
    "vertical:screenshot",   "performance_mode",
    "performance_mode_on",   "performance_mode_off",
    "undo",             "redo",
};

// A plain name; a one-name form ("scene:" and a name); a two-name form
// ("show:", a scene, a line feed, an item); or "quick:" with 1 to 10. Names
// follow the Studio's name rule.
[[nodiscard]] bool is_studio_shortcut_action(std::string_view action);

// One to four shortcuts joined with "|", each 1 to 64 ASCII letters, digits and "+".
[[nodiscard]] bool is_studio_shortcut_keys(std::string_view keys);

}  // namespace corvalith::studio
