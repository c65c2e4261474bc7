// The notice a failed save of a Studio file becomes: which file it was in
// plain words, why it failed, and a key per file so that a retry note and a
// later failure of the same file stand for one matter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "engine/bus/notice.hpp"

namespace corvalith::engine {

class Engine;

namespace save_failure {
struct Io {
  std::optional<std::errc> kind;      // the I/O error's kind, when it has one
  std::optional<std::int32_t> os_code;  // the system's own code (32, 33: sharing and lock violations)
  std::string text;                   // the failure as the system words it
};
struct Retrying {};
}  // namespace save_failure

struct StudioSaveFailure {
  std::filesystem::path path;
  std::variant<save_failure::Io, save_failure::Retrying> what;
};

[[nodiscard]] Notice studio_save_notice(const StudioSaveFailure& failure);

// A notice with a key, level and message only, on the live bus.
void post_notice(Engine& engine, std::string key, NoticeLevel level, std::string message);

void notify_studio_save_failure(Engine& engine, const StudioSaveFailure& failure);

}  // namespace corvalith::engine
