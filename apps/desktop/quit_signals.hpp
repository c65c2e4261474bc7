// Quit signals: SIGINT, SIGTERM and SIGHUP lead to the clean quit; a second
// one while it runs ends the process at once with status 1. The signals are
// blocked in every thread (block_quit_signals runs before any thread starts)
// and taken by one listener thread with sigwait.
#pragma once

#include <functional>

namespace corvalith::desktop {

void block_quit_signals();

// `request_quit` runs on the listener's thread and must return at once.
void listen_for_quit_signals(std::function<void()> request_quit);

}  // namespace corvalith::desktop
