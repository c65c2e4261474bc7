// One push attempt: one connection to one RTMP or RTMPS server, from opening
// the publishing session to the end of that connection. It sends the stream's
// header first, marks the destination live, then forwards the hub's tags with
// times rebased to 0, waits for a keyframe before the first picture, drops
// video when the connection falls behind, and answers the server.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/async/task.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/net/network_links.hpp"
#include "golive/push/platform_refusal.hpp"
#include "golive/push/push_error.hpp"
#include "golive/rtmp/rtmp_target.hpp"
#include "golive/status_updates.hpp"
#include "golive/stop_flag.hpp"

namespace corvalith::golive {

namespace attempt_end {
struct Stopped {
  bool operator==(const Stopped&) const = default;
};
struct StreamEnded {
  bool operator==(const StreamEnded&) const = default;
};
}  // namespace attempt_end

using AttemptEnd = std::variant<attempt_end::Stopped, attempt_end::StreamEnded, PushError>;

// What the supervisor lends one attempt; the references outlive it.
struct PushAttempt {
  const RtmpTarget& target;
  const std::string& stream_key;
  std::optional<NetworkLink> network;
  StopReceiver stop;  // the attempt's own receiver
  bool extra_video_tracks = false;
  bool extra_audio_tracks = false;
  MediaHub& hub;
  StatusWriter& status;
  std::uint64_t generation = 0;
  std::optional<std::chrono::steady_clock::time_point>& live_since;  // set when it goes live
  SentStreamFacts& facts;
  // Read from instead of a new subscription when it carries `generation`.
  std::optional<HubSubscription> head_start;
};

async::Task<AttemptEnd> run_push_attempt(PushAttempt attempt);

// The facts a metadata record gives: sizes, rate and bitrate when present, the
// codec only while unknown.
void note_metadata_facts(SentStreamFacts& facts, const StreamMetadata& metadata);

// The hub's own figures fill what the attempt left unknown; its keyframe
// interval and a measured rate replace what was there.
void complete_facts_from_hub(SentStreamFacts& facts, const StreamStats& hub);

}  // namespace corvalith::golive
