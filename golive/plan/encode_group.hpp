// One encode the Studio runs for going live, as the plan hands it over: the
// group's name, the picture and encoder choices of its encode and the smaller
// renditions it carries. The hub the packets go into travels beside it. The
// Studio keeps the record with the running group and reopens the encode only
// when a later record differs in any field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "golive/plan/encode_plan_input.hpp"

namespace corvalith::golive {

// The group that carries the main picture.
inline constexpr std::string_view kMainEncodeGroup = "main";

struct EncodeGroup {
  std::string name;
  EncodeQuality quality;
  // "main" only: the bitrate the plan fitted the main picture down to.
  std::optional<std::uint32_t> fit_kbps;
  bool vod_track = false;  // the Twitch VOD sound track, when the Studio's settings send one
  // The plan's own bytes: the Studio compares and keeps them, nothing more.
  std::uint8_t flag_d = 0;
  std::uint8_t flag_e = 0;
  std::vector<RenditionStep> renditions;
  bool operator==(const EncodeGroup&) const = default;
};

// What the Studio tells of a running group: the picture and encoder choices it
// was opened with.
using EncodeGroupInfo = EncodeQuality;

[[nodiscard]] inline bool vertical_group(const EncodeGroup& group) {
  return group.quality.canvas == DestinationCanvas::Vertical;
}

}  // namespace corvalith::golive
