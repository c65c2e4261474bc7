/*
 * Appends the default youtube_vertical destination to a configuration that has no entry with
 * exactly that id, and returns any other configuration unchanged.
 */
#include "golive/vertical_youtube_default.hpp"

#include <algorithm>
#include <string_view>

namespace corvalith::golive {

namespace {
constexpr std::string_view kVerticalYoutube = "youtube_vertical";
}

GoLiveConfig ensure_vertical_youtube_destination(GoLiveConfig config) {
  const auto has = [](const DestinationConfig& d) { return d.id == kVerticalYoutube; };
  if (std::any_of(config.destinations.begin(), config.destinations.end(), has)) return config;
  auto defaults = go_live_config_default();
  const auto it = std::find_if(defaults.destinations.begin(), defaults.destinations.end(), has);
  // If the defaults lack the entry too, nothing is added.
  if (it != defaults.destinations.end()) config.destinations.push_back(std::move(*it));
  return config;
}

}  // namespace corvalith::golive
