// What the event pipeline hands to actions and the platform connectors: one
// detached platform call made on behalf of an event (a moderation step or a
// chat answer), with its short label. The owner runs it on the platform's
// connector and reports a failure itself ("platform action failed" and the
// notice "{platform}: couldn't {label}"); nothing comes back to the pipeline.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/async/task.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

namespace platform_call {
struct BanUser {
  std::string user_id;
  std::string reason;
};
struct DeleteMessage {
  std::string message_id;
};
struct TimeoutUser {
  std::string user_id;
  std::uint32_t seconds = 0;
  std::string reason;
};
struct SendChat {
  std::string text;
  std::optional<std::string> reply_to;  // the message that asked
};
}  // namespace platform_call

using PlatformCall =
    std::variant<platform_call::BanUser, platform_call::DeleteMessage, platform_call::TimeoutUser, platform_call::SendChat>;

class PlatformActions {
 public:
  virtual ~PlatformActions() = default;
  // False when the platform has no connector now (nothing is sent then).
  virtual bool spawn_platform_action(EngineRef engine, core::Platform platform, PlatformCall call,
                                     std::string label) = 0;
  // Whether the platform has a connector now.
  virtual bool connected(core::Platform platform) const = 0;
  // One chat part posted as the streamer, awaited: none when it went out,
  // else the platform error's display text.
  virtual async::Task<std::optional<std::string>> send_chat_part(EngineRef engine, core::Platform platform,
                                                                 std::string text,
                                                                 std::optional<std::string> reply_to) = 0;
};

// False when nothing was sent: no connector, or nobody to hand it to yet.
bool spawn_platform_action(EngineRef engine, core::Platform platform, PlatformCall call, std::string label);

}  // namespace corvalith::engine
