// The task behind one detached platform action (delete a message, ban
// someone, answer in chat): it waits for the connector's operation and, when
// the platform refuses or can't be reached, logs it and tells the user in a
// warn notice "{Platform}: couldn't {label}" with the platform's own text
// below. Nothing is retried and nobody waits for the outcome.
//
//   spawn_platform_action_task(engine, Platform::Twitch, "delete a message",
//                              connector->delete_message(id));
#pragma once

#include <expected>
#include <string>

#include "base/async/task.hpp"
#include "core/model/connector_error.hpp"
#include "core/model/platform.hpp"
#include "engine/bus/notice.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

using PlatformOperation = async::Task<std::expected<void, core::ConnectorError>>;

// The notice a failed action shows.
[[nodiscard]] Notice platform_action_failed_notice(core::Platform platform, std::string_view label,
                                                   const core::ConnectorError& error);

// The task body: runs `operation` to its end, publishing nothing when it
// succeeds.
[[nodiscard]] async::Task<void> run_platform_action(EngineRef engine, core::Platform platform, std::string label,
                                                    PlatformOperation operation);

// Starts the task detached on the engine's runtime and returns at once.
void spawn_platform_action_task(EngineRef engine, core::Platform platform, std::string label,
                                PlatformOperation operation);

}  // namespace corvalith::engine
