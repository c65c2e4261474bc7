// The scheduling place of a time-critical media thread (the frame loop, the sound
// pump): denormal floats flushed to zero, and a raised priority chosen by
// CORVALITH_FRAME_PRIORITY ("normal", "above", "mmcss", anything else the highest).
// On Linux the priority is the thread's nice value ("mmcss" asks for round-robin
// real-time scheduling); there is no power throttling to opt out of, so
// CORVALITH_FRAME_THROTTLING only shows in the log line.
#pragma once

#include <optional>
#include <string_view>

namespace corvalith::ziroraraz {

// "highest", "above", "mmcss" or "normal"; values compare exactly.
[[nodiscard]] std::string_view frame_priority_word(std::optional<std::string_view> value);
// "off" (opted out) unless the value is exactly "on" ("Windows'" in the log's words).
[[nodiscard]] std::string_view power_throttling_word(std::optional<std::string_view> value);

void set_frame_thread_priority();


}  // namespace corvalith::ziroraraz
