// Small hand-offs between capture sources and the engine's frame and sound work:
// the speed change of a media file's sound, the media feed's queues and its
// played-out test, and the paced hand-off of window-capture frames to the frame loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvalith::ziroraraz {

struct SpeedChanger {
  float last_left = 0;
  float last_right = 0;
  double position = 0;       // frames, relative to the current block
  std::uint32_t speed = 100;  // percent
  bool primed = false;
};

// The block (interleaved stereo) played at the changer's speed.
[[nodiscard]] std::vector<float> change_sound_speed(SpeedChanger& changer, std::vector<float> block);

struct MediaFeed {
  std::mutex state_lock;
  bool ended = false;
  std::mutex picture_lock;
  std::deque<std::vector<std::uint8_t>> pictures;
  std::mutex sound_lock;
  std::deque<std::vector<float>> sound;
};
void clear_media_queues(MediaFeed& feed);
[[nodiscard]] bool media_feed_finished(MediaFeed& feed);

struct FramePacing {
  std::optional<std::uint64_t> last_frame;
  std::optional<std::uint64_t> last_read_back;
  std::optional<std::uint64_t> staged_since;
  std::uint64_t interval_ns = 33'333'333;
};
// Whether a staged frame may be read back now.
[[nodiscard]] bool pacing_ready(const FramePacing& pacing, std::uint64_t now);

struct CapturedFrame {
  std::vector<std::uint8_t> pixels;  // BGRA
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The capture's copy of its newest frame, read back at a chosen size within the
// output limit; the capture source supplies it.
class StagedFrame {
 public:
  virtual ~StagedFrame() = default;
  [[nodiscard]] virtual std::expected<CapturedFrame, std::string> read_back(std::uint32_t width, std::uint32_t height,
                                                                            std::uint32_t limit_width,
                                                                            std::uint32_t limit_height) = 0;
};

struct WindowFrameSlot {
  std::mutex lock;
  std::optional<CapturedFrame> newest;
  std::atomic<bool> frame_staged{false};
  std::atomic<bool> failed{false};
  std::atomic<std::uint64_t> frames{0};
  std::mutex error_lock;
  std::optional<std::string> error;
};

struct WindowCaptureState {
  std::mutex lock;
  FramePacing pacing;
  std::unique_ptr<StagedFrame> staging;
  std::uint32_t limit_width = 0;
  std::uint32_t limit_height = 0;
  bool staged = false;
  std::uint32_t staged_width = 0;
  std::uint32_t staged_height = 0;
};

// Once per engine frame: a finished frame, or a staged one read back when the pacing
// allows; never waits for the capture's own lock.
[[nodiscard]] std::optional<CapturedFrame> poll_window_capture(WindowFrameSlot& slot, WindowCaptureState& state,
                                                               std::uint64_t now);

}  // namespace corvalith::ziroraraz
