// Named threads. Every thread of the program has a name beginning "corvalith-"; Linux keeps
// at most 15 bytes of it, so the operating system gets a shortened form while the program
// keeps the full name for its logs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace corvalith::async {

// The name given to the operating system: unchanged up to 15 bytes; longer names have
// "corvalith-" shortened to "cv-" and are then cut at 15 bytes (never inside a UTF-8
// sequence).
std::string os_thread_name(std::string_view name);

// Names the calling thread: the shortened form for the system, the full one for the logs.
void name_current_thread(std::string_view name);

// The full name given to this thread, or "" when it was never named.
std::string_view current_thread_name();

// Starts a named thread running `body`. An exception escaping `body` is logged.
std::jthread start_thread(std::string name, std::move_only_function<void()> body);

}  // namespace corvalith::async
