#include "base/log.hpp"

#include <memory>
#include <mutex>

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

// The logger lines went to last. Detached threads (the save worker, the log
// writers) may still log while the program's statics are destroyed, spdlog's
// registry among them; from then on lines keep going to this logger, which is
// never freed.
struct LoggerSlot {
  std::mutex mutex;
  bool registry_gone = false;
  std::shared_ptr<spdlog::logger> last;
};

LoggerSlot& logger_slot() {
  static auto* slot = new LoggerSlot();  // never destroyed: threads read it to the very end
  return *slot;
}

// Built once spdlog's registry is, so destroyed before it: past this point
// nothing here touches the registry again.
struct RegistryWatch {
  RegistryWatch() {
    spdlog::details::registry::instance();
    logger_slot();
  }
  ~RegistryWatch() {
    LoggerSlot& slot = logger_slot();
    const std::lock_guard lock(slot.mutex);
    slot.registry_gone = true;
  }
  RegistryWatch(const RegistryWatch&) = delete;
  RegistryWatch& operator=(const RegistryWatch&) = delete;
};

const RegistryWatch registry_watch;

// The default logger is whatever main installed; spdlog's own default writes to stdout.
// Held by a counted reference: a test that swaps the logger must not free it under a
// thread that is writing.
std::shared_ptr<spdlog::logger> current_logger() {
  LoggerSlot& slot = logger_slot();
  const std::lock_guard lock(slot.mutex);
  if (!slot.registry_gone) slot.last = spdlog::default_logger();
  return slot.last;
}

}  // namespace

void write_log(LogLevel level, LogTarget target, std::string_view text) noexcept {
  try {
    const std::shared_ptr<spdlog::logger> logger = current_logger();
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
