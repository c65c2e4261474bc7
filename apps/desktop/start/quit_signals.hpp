// Quit signals: SIGINT, SIGTERM and SIGHUP lead to the clean quit; a second
// one while it runs ends the process at once with status 1, unless it comes
// within a second of the first: one Ctrl+C reaches the program both itself
// and through its process group (a terminal, make), and is one request. The handler only
// writes the signal's number into a pipe (libraries may unblock signals in
// threads of their own, so a mask can't be relied on); a listener thread
// reads it.
#pragma once

#include <chrono>
#include <functional>

namespace corvalith::desktop {

inline constexpr std::chrono::milliseconds kSameQuitRequest{1000};

// Whether a signal at `now` asks again after the first one at `first`.
[[nodiscard]] inline bool asks_again(std::chrono::steady_clock::time_point first,
                                     std::chrono::steady_clock::time_point now) {
  return now - first >= kSameQuitRequest;
}

// `request_quit` runs on the listener's thread and must return at once.
void listen_for_quit_signals(std::function<void()> request_quit);

}  // namespace corvalith::desktop
