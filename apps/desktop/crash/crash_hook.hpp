// The last words of a program that stops unexpectedly: the process-wide
// terminate handler writes "Corvalith stopped unexpectedly" with what stopped
// it and a backtrace of the thread, gives the log writer up to two seconds to
// put the line on disk, then hands over to the handler installed before it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace corvalith::desktop {

inline constexpr std::chrono::milliseconds kCrashFlushLimit{2000};

// Installs the handler once; installing again only replaces the flush. Without
// a flush, the default logger is flushed.
void install_crash_hook(std::function<void()> flush_log = {},
                        std::chrono::milliseconds flush_limit = kCrashFlushLimit);

// What the handler does before the process ends: the record, the bounded
// flush, the previous handler. The installed handler aborts afterwards should
// the previous one return.
void run_crash_hook();

// The exception in flight, or that there is none.
std::string termination_description();

// The calling thread's frames, one a line.
std::string current_backtrace();

}  // namespace corvalith::desktop
