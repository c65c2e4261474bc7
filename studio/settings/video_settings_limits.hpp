// The Studio settings check for what shapes the outputs' encodes: encoder, bitrates,
// keyframes, sizes, frame rate, the recording's form and quality, its tracks, the
// reconnection, the delay and the shortcuts. The first rule broken is the answer, in one sentence
// that names the member.
//
//   if (auto ok = video_settings_limits(settings); !ok) return to_text(ok.error());
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "studio/settings/studio_settings.hpp"

namespace corvalith::studio {

struct SettingOutOfRange {
  std::string_view rule;  // the rule's sentence, for example "fps: 24, 25, 30, 48, 50, 60 or 120."
};
[[nodiscard]] std::string to_text(const SettingOutOfRange& e);

[[nodiscard]] std::expected<void, SettingOutOfRange> video_settings_limits(const StudioSettings& settings);

}  // namespace corvalith::studio
