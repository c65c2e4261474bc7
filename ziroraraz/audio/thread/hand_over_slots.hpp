// Small shared records through which source workers and the monitoring output hand
// their newest results to the frame loop, the sound pump and the audio thread. Every
// operation holds its lock only for its copy or swap.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ziroraraz/source/sound_pull.hpp"

namespace corvalith::ziroraraz {

// A picture as a worker hands it over: RGBA bytes, its size, two producer flags.
struct HandedPicture {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t flag_a = 0;
  std::uint8_t flag_b = 0;
};

// A lock that remembers that a holder failed while holding it.
struct PoisonableLock {
  std::mutex mutex;
  bool poisoned = false;
};

struct PictureSlots {
  PoisonableLock first_lock;
  std::optional<HandedPicture> first;
  PoisonableLock second_lock;
  std::optional<HandedPicture> second;
  std::atomic<bool> new_picture{false};
  std::atomic<bool> second_flag{false};
};

struct PendingPicture {
  HandedPicture picture;
  bool from_second = false;
};

void publish_picture(PictureSlots& slots, HandedPicture picture);
void publish_second_picture(PictureSlots& slots, HandedPicture picture);
// The second slot's picture first, else the first slot's.
[[nodiscard]] std::optional<PendingPicture> take_pending_picture(PictureSlots& slots);

struct CallbackSlot {
  PoisonableLock lock;
  std::shared_ptr<std::function<void()>> callback;
};
void notify_callback(CallbackSlot& slot);

struct ProcessedSound {
  std::vector<float> samples;
  std::uint32_t value = 0;
  std::uint64_t time_ns = 0;
};
inline constexpr std::size_t kMostProcessedSound = 400;

struct SoundQueue {
  PoisonableLock lock;
  std::deque<ProcessedSound> entries;
};
// Appends; beyond 400 entries the oldest go.
void queue_processed_sound(SoundQueue& queue, std::vector<float> samples, std::uint32_t value, std::uint64_t time_ns);

inline constexpr std::size_t kMostCapturedBlocks = 500;

// What a capture thread shares with the engine: its failure text and its blocks.
struct CaptureShared {
  PoisonableLock error_lock;
  std::optional<std::string> error;
  PoisonableLock queue_lock;
  std::deque<CapturedSound> blocks;
  std::atomic<std::uint64_t> queued{0};
};
// The capture thread's side: appends a block, dropping the oldest beyond 500.
void push_captured_sound(CaptureShared& shared, CapturedSound block);
void set_capture_error(CaptureShared& shared, std::string text);
[[nodiscard]] std::vector<CapturedSound> drain_capture_sound(CaptureShared& shared);
[[nodiscard]] std::optional<std::string> capture_error_text(CaptureShared& shared);

// The speakers monitoring plays on, and a counter raised on every change.
struct MonitorDeviceRecord {
  PoisonableLock lock;
  std::optional<std::string> id;
  std::atomic<std::uint64_t> changes{0};
};
void set_monitor_device(MonitorDeviceRecord& record, std::optional<std::string> id);

// width x height pixels, each the given four bytes.
[[nodiscard]] HandedPicture solid_picture(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> pixel);

}  // namespace corvalith::ziroraraz
