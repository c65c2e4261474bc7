/*
 * Gives each Platform two texts: a display label from a switch, and the stored name, read from the
 * JSON wire table so that both share one list.
 */
#include "core/model/platform.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(Platform, "twitch", "youtube", "kick", "facebook", "tips", "corvalith")

std::string_view platform_label(Platform p) noexcept {
  switch (p) {
    case Platform::Twitch: return "Twitch";
    case Platform::Youtube: return "YouTube";
    case Platform::Kick: return "Kick";
    case Platform::Facebook: return "Facebook";
    case Platform::Tips: return "Tips";
    case Platform::Corvalith: return "Corvalith";
  }
  return "";
}

std::string_view platform_name(Platform p) noexcept {
  const auto names = json::enum_form<Platform>().wire;
  // Wire names are found by position: Kick is 2 and reads the third string.
  const auto i = static_cast<std::size_t>(p);
  return i < names.size() ? names[i] : std::string_view{};
}

}  // namespace corvalith::core
