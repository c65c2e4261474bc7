// A notice: a banner for the page (a message, its level, an optional detail and
// action), sent as one "notice" frame on the live bus, never numbered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "engine/bus/frames.hpp"

namespace corvalith::engine {

class Engine;

enum class NoticeLevel : std::uint8_t { Info, Warn, Error };
CORVALITH_JSON_ENUM(NoticeLevel);

struct NoticeAction {
  std::string label;
  std::string href;  // a hash route of the page, "#/settings/accounts"
  std::optional<json::Value> post;
};
CORVALITH_JSON_RECORD(NoticeAction);

struct Notice {
  std::string message;
  std::optional<std::string> key;
  std::optional<std::string> detail;
  std::optional<NoticeAction> action;
  NoticeLevel level = NoticeLevel::Info;
};
CORVALITH_JSON_RECORD(Notice);

[[nodiscard]] FrameText build_notice_frame(const Notice& notice);

// Publishes a notice on the engine's live bus.
void publish_notice(const Engine& engine, Notice notice);

}  // namespace corvalith::engine
