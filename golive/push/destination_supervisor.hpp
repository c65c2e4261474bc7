// The task that keeps one RTMP or RTMPS destination on the air while it is
// wanted: it waits for the hub's stream, runs one push attempt after another
// against the main or backup server, and after each failure decides whether to
// retry (after a growing, capped, jittered delay), switch server or network
// link, or give up for this stream, keeping the destination's status current.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "base/async/watch.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/push/push_attempt.hpp"
#include "golive/rtmp/rtmp_target.hpp"
#include "golive/status_updates.hpp"
#include "golive/stop_flag.hpp"

namespace corvalith::golive {

struct PushDestination {
  std::string id;  // "studio" for the Studio's own stream
  RtmpTarget main;
  std::string stream_key;  // never logged
  std::optional<RtmpTarget> backup;
  std::chrono::nanoseconds first_retry{std::chrono::seconds(1)};
  std::chrono::nanoseconds max_retry{std::chrono::seconds(30)};
  // None: give up at the first failure; 0: never give up; n: after n failures.
  std::optional<std::uint32_t> max_attempts = 0;
  bool extra_audio_tracks = false;
  bool extra_video_tracks = false;
};

// A live run this long resets the count and brings a backup back to the main server.
inline constexpr std::chrono::milliseconds kLongLiveRun{30000};
// Network failures that go on this long give up (when the destination has a limit).
inline constexpr std::chrono::seconds kNetworkDownLimit{600};
inline constexpr std::chrono::seconds kLongestNetworkRetry{8};

// Ends only through `stop` (true, or its sender gone); the status then reads "stopped".
// `head_start`, a subscription of `hub` taken earlier, feeds the first attempt:
// a destination moved onto an encode starts at the key frame it was moved for.
async::Task<void> destination_supervisor(PushDestination destination, std::shared_ptr<MediaHub> hub,
                                         StatusWriter status, StopReceiver stop,
                                         std::optional<async::WatchReceiver<bool>> multistream,
                                         std::optional<HubSubscription> head_start = std::nullopt);

// The wait after the n-th give-up before a quiet attempt: 60 s, 120 s, then
// 300 s, each times a factor in [0.8, 1.2); `r` is uniform in [0, 1).
[[nodiscard]] std::chrono::nanoseconds long_wait_after(std::uint64_t count, double r);

}  // namespace corvalith::golive
