// The program's one identity, used everywhere the desktop names it: the
// windows' class, the desktop entries, the icon, the tray item, the
// single-instance socket and the AppStream component.
#pragma once

#include <string_view>

namespace corvalith::desktop {

inline constexpr std::string_view kProductName = "Corvalith";
inline constexpr std::string_view kAppIdentifier = "com.vuzururazazevo.corvalith";
// The identifier's desktop entry, and the icon's name in the icon theme.
inline constexpr std::string_view kDesktopEntryName = "com.vuzururazazevo.corvalith.desktop";
inline constexpr std::string_view kIconName = kAppIdentifier;

}  // namespace corvalith::desktop
