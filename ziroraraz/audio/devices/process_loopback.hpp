// One app's sound, as the sound server plays it: a record stream on the monitor of
// the speakers the app plays to, limited to the app's own playback stream (found by
// the process id the app's stream carries, or one of its child processes').
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "ziroraraz/audio/thread/hand_over_slots.hpp"

namespace corvalith::ziroraraz {

enum class LoopbackMode : std::uint8_t { IncludeTree = 0, ExcludeTree = 1 };

inline constexpr std::uint32_t kLoopbackRate = 48'000;
inline constexpr std::uint32_t kLoopbackChannels = 2;

class ProcessLoopback {
 public:
  struct Connection;
  explicit ProcessLoopback(std::unique_ptr<Connection> c);
  ~ProcessLoopback();
  ProcessLoopback(const ProcessLoopback&) = delete;
  ProcessLoopback& operator=(const ProcessLoopback&) = delete;

  // Fills `samples` (48 kHz stereo floats); false once `stop` is set, an error when
  // the stream ended (the app closed its stream, or the server went away).
  [[nodiscard]] std::expected<bool, std::string> read(std::span<float> samples, const std::atomic<bool>& stop);

 private:
  std::unique_ptr<Connection> c_;
};

// Blocks up to 5 seconds. The sound server can only follow streams one by one, so
// leaving a process tree out answers an error and the caller falls back.
[[nodiscard]] std::expected<std::unique_ptr<ProcessLoopback>, std::string> activate_process_loopback(
    LoopbackMode mode, std::uint32_t process_id);

// The app-sound thread's body once activated: blocks into `shared` until `stop`,
// or notes why the sound stopped.
void capture_process_loopback(ProcessLoopback& client, CaptureShared& shared, const std::atomic<bool>& stop);

// Keeps the first failure a capture reports; true when this text was the first.
bool note_first_failure(CaptureShared& shared, std::string text);

// Whether `process_id` is `root` or one of its descendants (by the parent ids in /proc).
[[nodiscard]] bool in_process_tree(std::uint32_t process_id, std::uint32_t root);

}  // namespace corvalith::ziroraraz
