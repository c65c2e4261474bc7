// The destinations' cap and auto quality on the window's thread. The cap is kept for
// every later start and brings a running main stream's bitrate in line; auto quality
// lowers (or restores) the running streams' bitrates by a percentage when the upload
// can't keep up. Without a Studio both are only kept for the next starts.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// None: no cap.
[[nodiscard]] std::expected<void, std::string> apply_stream_cap(StudioState& state, std::optional<StreamCap> cap);

// The video bitrates auto quality gives the three streams, in kbit/s.
struct StreamBitrates {
  std::uint32_t main = 0;
  std::uint32_t vertical = 0;
  std::uint32_t lighter = 0;
  friend bool operator==(const StreamBitrates&, const StreamBitrates&) = default;
};

// 100 or more is the normal bitrate. Answers the bitrates the streams run at now,
// also those that don't run.
StreamBitrates set_stream_bitrate(StudioState& state, std::uint8_t pct);

}  // namespace corvalith::studio
