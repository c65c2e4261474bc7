// Where the FFmpeg tool the vertical cut needs stands: there, missing, being
// downloaded, failed, or not offered on this system.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::engine {

namespace ffmpeg_state {
struct Ready {
  bool operator==(const Ready&) const = default;
};
struct Missing {
  bool operator==(const Missing&) const = default;
};
struct Downloading {
  std::uint8_t percent = 0;
  bool operator==(const Downloading&) const = default;
};
CORVALITH_JSON_RECORD(Downloading);
struct Failed {
  std::string reason;
  bool operator==(const Failed&) const = default;
};
CORVALITH_JSON_RECORD(Failed);
struct Unsupported {
  bool operator==(const Unsupported&) const = default;
};
}  // namespace ffmpeg_state

// Tagged by "state": {"state":"downloading","percent":0}, {"state":"ready"}.
struct FfmpegState : std::variant<ffmpeg_state::Ready, ffmpeg_state::Missing, ffmpeg_state::Downloading,
                                  ffmpeg_state::Failed, ffmpeg_state::Unsupported> {
  using variant::variant;
  friend bool operator==(const FfmpegState& a, const FfmpegState& b) {
    return static_cast<const variant&>(a) == static_cast<const variant&>(b);
  }
};
CORVALITH_JSON_UNION(FfmpegState);

[[nodiscard]] json::Value ffmpeg_state_to_json(const FfmpegState& state);

}  // namespace corvalith::engine
