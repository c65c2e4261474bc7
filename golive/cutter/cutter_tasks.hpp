// The pieces around the vertical cutter's FFmpeg process: the last line of its
// error output (the reason given when it ends), and the wait that ends when
// the cutter must stop or the state it waits for arrives.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/async/watch.hpp"

namespace corvalith::golive {

inline constexpr std::size_t kLastLineChars = 300;

// The last non-blank line FFmpeg wrote to its error output, at most 300 characters.
struct LastLine {
  std::mutex lock;
  std::string text;
  [[nodiscard]] std::string get() {
    std::lock_guard guard(lock);
    return text;
  }
};

// One line without its line end: kept when it isn't blank. False when it isn't UTF-8.
bool note_stderr_line(LastLine& slot, std::string_view line);

// Reads the pipe (owned; closed at the end) line by line until it ends, fails or
// gives a line that isn't UTF-8.
async::Task<void> cutter_stderr_task(int pipe_fd, std::shared_ptr<LastLine> slot);

enum class CutterWake : std::uint8_t { Stop, State };

// Whichever first: the stop flag true, or the state equal to `wanted`.
async::Task<CutterWake> cutter_wait_stop_or_state(async::WatchReceiver<bool>& stop,
                                                  async::WatchReceiver<std::uint8_t>& state, std::uint8_t wanted);

}  // namespace corvalith::golive
