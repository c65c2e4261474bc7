// The video delay's conversion thread: pictures of a delayed source become compact
// copies of their own (NV12 where the picture is opaque and even-sized, RGBA
// otherwise), in the order they came, so a long delay holds little memory and the
// frame never waits for the copy.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ziroraraz/encode/thread_channel.hpp"
#include "ziroraraz/gpu/source_picture.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

struct DelayJob {
  SourceId source = 0;
  std::uint64_t time_ns = 0;  // the frame's now when it took the picture
  SourcePicture picture;
};

struct DelayResult {
  SourcePicture picture;
  SourceId source = 0;
  std::uint64_t time_ns = 0;
  std::uint64_t bytes = 0;  // what the picture's pixels take in memory
};

struct DelayResults {
  std::mutex lock;
  std::vector<DelayResult> list;  // appended in job order; the frame takes them out
  std::uint64_t converted = 0;     // pictures converted so far
};

inline constexpr std::size_t kDelayJobsWaiting = 3;

// The picture in its compact form with the bytes it takes; a capture's BGRA is
// copied, so the result never refers to the capture's buffer.
[[nodiscard]] DelayResult convert_delay_job(DelayJob job);

// The thread body: converts until every sender of `jobs` is gone and nothing is queued.
void run_delay_conversion(ChannelReceiver<DelayJob> jobs, std::shared_ptr<DelayResults> results);

struct DelayConversion {
  ChannelSender<DelayJob> jobs;  // holds 3 waiting jobs; dropping it ends the thread
  std::shared_ptr<DelayResults> results;
  std::thread thread;  // not joinable when it couldn't start: every send then finds the channel closed
  DelayConversion() = default;
  DelayConversion(DelayConversion&&) noexcept = default;
  DelayConversion& operator=(DelayConversion&&) noexcept;
  ~DelayConversion();  // lets go of the sender and joins: what is queued is still converted
};

// Starts "corvalith-delay-conv"; a thread that can't start leaves a conversion whose
// channel is closed (logged).
[[nodiscard]] DelayConversion start_delay_conversion();

}  // namespace corvalith::ziroraraz
