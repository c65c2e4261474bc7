// The video delay's conversion thread: pictures read back from the card become
// compact pictures in memory (NV12 where the picture is opaque and even-sized,
// RGBA otherwise), in the order they came, so a long delay holds little memory and
// the frame never waits for the copy.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "ziroraraz/encode/thread_channel.hpp"
#include "ziroraraz/engine_error.hpp"

namespace corvalith::ziroraraz {

namespace delay_picture {
// A read-back from the card, BGRA rows packed; dropping `bgra` lets go of the read-back.
struct Mapped {
  std::shared_ptr<const std::vector<std::uint8_t>> bgra;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct Rgba {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct Nv12 {
  std::vector<std::uint8_t> bytes;  // luma plane, then one Cb, Cr pair per 2 x 2 pixels
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
}  // namespace delay_picture
using DelayPicture = std::variant<delay_picture::Mapped, delay_picture::Rgba, delay_picture::Nv12>;

using DelayKey = std::array<std::uint8_t, 16>;  // the frame's own: which delay, which picture

struct DelayJob {
  DelayKey key{};
  DelayPicture picture;
};

struct DelayResult {
  DelayKey key{};
  DelayPicture picture;
  std::uint64_t bytes = 0;  // what the picture takes in memory
};

struct DelayResults {
  std::mutex lock;
  std::vector<DelayResult> list;  // appended in job order; the frame takes them out
};

inline constexpr std::size_t kDelayJobsWaiting = 3;

// A read-back becomes RGBA (blue and red swapped, alpha 255); the others pass.
[[nodiscard]] DelayPicture to_cpu_picture(DelayPicture picture);
// The picture in its compact form with the bytes it takes.
[[nodiscard]] DelayResult convert_delay_job(DelayJob job);

// The thread body: converts until every sender of `jobs` is gone and nothing is queued.
void run_delay_conversion(ChannelReceiver<DelayJob> jobs, std::shared_ptr<DelayResults> results);

struct DelayConversion {
  ChannelSender<DelayJob> jobs;  // holds 3 waiting jobs; dropping it ends the thread
  std::shared_ptr<DelayResults> results;
  std::thread thread;
  DelayConversion() = default;
  DelayConversion(DelayConversion&&) noexcept = default;
  DelayConversion& operator=(DelayConversion&&) noexcept = default;
  ~DelayConversion();  // lets go of the sender and joins: what is queued is still converted
};

// Starts "corvalith-delay-conv".
[[nodiscard]] EngineResult<DelayConversion> start_delay_conversion();

}  // namespace corvalith::ziroraraz
