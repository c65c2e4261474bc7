// Logging: short lower-case sentences with their values, under a target that names the
// writing module ("corvalith::async"). These free functions format with fmt and hand the
// line to the process's logger; where lines end up (files, rotation, levels) is set up
// once by the program's main, not here.
//
//   log_warn(kTarget, "couldn't save the alert queue error={}", text);
//   log_info("Corvalith starting");
#pragma once

#include <string_view>
#include <utility>

#include <fmt/core.h>

namespace corvalith::base {

enum class LogLevel { Debug, Info, Warn, Error };

// The module a line comes from.
struct LogTarget {
  std::string_view name;
};

inline constexpr LogTarget kDefaultLogTarget{"corvalith"};

// Writes one finished line. Never fails and never throws.
void write_log(LogLevel level, LogTarget target, std::string_view text) noexcept;

// A line as write_log hands it to the process's logger, "[target] text", taken
// apart again by the program's log writers. A line without the brackets (from a
// library that logs through spdlog itself) has no target.
struct LoggedLine {
  std::string_view target;
  std::string_view text;
};
[[nodiscard]] LoggedLine split_logged_line(std::string_view payload) noexcept;

namespace detail {
template <typename... Args>
void log_formatted(LogLevel level, LogTarget target, fmt::format_string<Args...> format,
                   Args&&... args) noexcept {
  try {
    write_log(level, target, fmt::format(format, std::forward<Args>(args)...));
  } catch (...) {
    // A line that can't be formatted (out of memory) is not worth failing the caller for.
  }
}
}  // namespace detail

template <typename... Args>
void log_debug(LogTarget target, fmt::format_string<Args...> format, Args&&... args) noexcept {
  detail::log_formatted(LogLevel::Debug, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void log_info(LogTarget target, fmt::format_string<Args...> format, Args&&... args) noexcept {
  detail::log_formatted(LogLevel::Info, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void log_warn(LogTarget target, fmt::format_string<Args...> format, Args&&... args) noexcept {
  detail::log_formatted(LogLevel::Warn, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void log_error(LogTarget target, fmt::format_string<Args...> format, Args&&... args) noexcept {
  detail::log_formatted(LogLevel::Error, target, format, std::forward<Args>(args)...);
}

template <typename... Args>
void log_debug(fmt::format_string<Args...> format, Args&&... args) noexcept {
  detail::log_formatted(LogLevel::Debug, kDefaultLogTarget, format, std::forward<Args>(args)...);
}
template <typename... Args>
void log_info(fmt::format_string<Args...> format, Args&&... args) noexcept {
  detail::log_formatted(LogLevel::Info, kDefaultLogTarget, format, std::forward<Args>(args)...);
}
template <typename... Args>
void log_warn(fmt::format_string<Args...> format, Args&&... args) noexcept {
  detail::log_formatted(LogLevel::Warn, kDefaultLogTarget, format, std::forward<Args>(args)...);
}
template <typename... Args>
void log_error(fmt::format_string<Args...> format, Args&&... args) noexcept {
  detail::log_formatted(LogLevel::Error, kDefaultLogTarget, format, std::forward<Args>(args)...);
}

}  // namespace corvalith::base
