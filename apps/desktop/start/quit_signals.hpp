// Quit signals: SIGINT, SIGTERM and SIGHUP lead to the clean quit; a second
// one while it runs ends the process at once with status 1. The handler only
// writes the signal's number into a pipe (libraries may unblock signals in
// threads of their own, so a mask can't be relied on); a listener thread
// reads it.
#pragma once

#include <functional>

namespace corvalith::desktop {

// `request_quit` runs on the listener's thread and must return at once.
void listen_for_quit_signals(std::function<void()> request_quit);

}  // namespace corvalith::desktop
