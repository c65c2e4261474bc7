#include "base/log.hpp"

#include <spdlog/spdlog.h>

#include "base/log_redaction.hpp"

namespace corvalith::base {

namespace {

spdlog::level::level_enum to_spdlog(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::err;
}

}  // namespace

void write_log(LogLevel level, LogTarget target, std::string_view text) noexcept {
  try {
    // The default logger is whatever main installed; spdlog's own default writes to stdout.
    // Held by a counted reference: a test that swaps the logger must not free it under a
    // thread that is writing.
    const std::shared_ptr<spdlog::logger> logger = spdlog::default_logger();
    if (!logger) return;
    // No stream key, token or address credential reaches a log file.
    logger->log(to_spdlog(level), "[{}] {}", target.name, redact_written_line(text));
  } catch (...) {
    // Logging must never take its caller down.
  }
}

LoggedLine split_logged_line(std::string_view payload) noexcept {
  if (payload.starts_with('[')) {
    const auto close = payload.find("] ");
    if (close != std::string_view::npos) return {payload.substr(1, close - 1), payload.substr(close + 2)};
  }
  return {{}, payload};
}

}  // namespace corvalith::base
