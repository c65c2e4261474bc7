// Starting the capture of the computer's sound, one application's sound or a sound
// device: each on a thread of its own that says once whether it runs. The caller
// waits a bounded time for that word and gets the running capture or the reason.
// The computer's sound is first tried without this program's own sound; where the
// sound server can't do that, the speakers' sound is captured by loopback.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "ziroraraz/audio/thread/hand_over_slots.hpp"

namespace corvalith::ziroraraz {

namespace sound_target {
struct Desktop {};
struct App {
  std::uint32_t process_id = 0;
};
struct Device {
  std::string device_id;
};
}  // namespace sound_target
using SoundCaptureTarget = std::variant<sound_target::Desktop, sound_target::App, sound_target::Device>;

struct SoundCapture {
  std::optional<std::string> device_id;  // the captured device; none for a process capture
  std::shared_ptr<CaptureShared> shared;
  std::shared_ptr<std::atomic<bool>> stop;
  std::thread thread;
  std::uint8_t exclusion = 0;  // 1 for a process capture
  SoundCapture() = default;
  SoundCapture(SoundCapture&&) noexcept = default;
  SoundCapture& operator=(SoundCapture&&) noexcept;
  ~SoundCapture();
};

struct SoundCaptureError {
  std::string text;
};
[[nodiscard]] inline const std::string& to_text(const SoundCaptureError& e) { return e.text; }

// The rate and period the captures ask the sound server for.
inline constexpr std::uint32_t kCaptureRate = 48'000;
inline constexpr std::uint32_t kCapturePeriodFrames = 480;

[[nodiscard]] std::expected<SoundCapture, SoundCaptureError> capture_sound_input(SoundCaptureTarget target);

}  // namespace corvalith::ziroraraz
