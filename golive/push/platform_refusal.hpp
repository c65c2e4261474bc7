// The headline and detail shown when a platform refuses or closes a stream,
// with Kick's limits spelled out, and the host tests that decide which texts
// and rules apply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "golive/golive_config.hpp"
#include "golive/push/push_error.hpp"
#include "golive/rtmp/rtmp_target.hpp"

namespace corvalith::golive {

// What the stream sent, as the destination task saw it.
struct SentStreamFacts {
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<float> frame_rate;
  std::optional<std::uint32_t> declared_kbps;
  std::optional<std::uint32_t> keyframe_interval_ms;
  std::uint32_t kbps = 0;
  std::optional<VideoCodec> video_codec;  // none: not recognised
};

struct RefusalText {
  std::string headline;
  std::optional<std::string> detail;
  bool operator==(const RefusalText&) const = default;
};

// An RTMP destination's server entry as its task holds it.
struct ServerEntry {
  std::string dest;  // the destination's id
  RtmpTarget main;
};

// What broke Kick's limits (1080p60, H.264, 8,000 kbps, 2 s keyframes), or none.
[[nodiscard]] std::optional<RefusalText> kick_limits_problem(const SentStreamFacts& facts);
[[nodiscard]] RefusalText describe_platform_refusal(const ServerEntry& entry, const PushError& error, bool is_kick,
                                                    const SentStreamFacts& facts, bool multistream);
[[nodiscard]] std::string describe_kick_refusal(const SentStreamFacts& facts, bool multistream, const PushError& error);

// Kick's ingest endpoint's first host label, with its dot.
inline constexpr std::string_view kKickIngestLabel = "fa723fc1b171.";

[[nodiscard]] bool is_kick_ingest(const ServerEntry& entry);
// Not public: 10/8, 127/8, 169.254/16, 172.16/12, 192.168/16, ::1, "localhost", "*.local".
[[nodiscard]] bool is_public_host(const RtmpTarget& target);

}  // namespace corvalith::golive
