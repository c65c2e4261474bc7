// One chat text posted as the streamer on several platforms, one platform
// after another, each in parts that fit its limit; a failure on one platform
// never stops the others. Only a text that is empty once cleaned fails as a
// whole ("The message is empty.").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

// The message on one platform that the post answers.
struct ReplyTo {
  core::Platform platform = core::Platform::Twitch;
  std::string message_id;
};

struct ChatSendFailure {
  core::Platform platform = core::Platform::Twitch;
  std::string reason;
  bool operator==(const ChatSendFailure&) const = default;
};

struct ChatSendReport {
  std::vector<core::Platform> sent;     // every part went out, in the order tried
  std::vector<ChatSendFailure> failed;  // in the order tried
};

// Twitch, YouTube and Kick when `platforms` is empty.
[[nodiscard]] async::Task<EngineResult<ChatSendReport>> send_chat_to_platforms(EngineRef engine, std::string text,
                                                                               std::vector<core::Platform> platforms,
                                                                               std::optional<ReplyTo> reply_to);

}  // namespace corvalith::engine
