/*
 * Runs a connector operation in the background and reports a failure once, in the log and as a
 * notice on the engine's bus. spawn_platform_action_task hands everything to the
 * run_platform_action coroutine, which builds its notice with platform_action_failed_notice.
 */
#include "engine/actions/platform_action_task.hpp"

#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/notice.hpp"

namespace corvalith::engine {

namespace {
constexpr base::LogTarget kLog{"corvalith_engine::actions"};
}  // namespace

Notice platform_action_failed_notice(core::Platform platform, std::string_view label,
                                     const core::ConnectorError& error) {
  Notice notice;
  notice.message = std::string(core::platform_label(platform)) + ": couldn't " + std::string(label);
  notice.detail = core::connector_error_text(error);
  notice.level = NoticeLevel::Warn;
  return notice;
}

// Parameters are taken by value because the detached coroutine outlives its caller; the frame
// keeps the engine handle, label and operation alive.
async::Task<void> run_platform_action(EngineRef engine, core::Platform platform, std::string label,
                                      PlatformOperation operation) {
  auto done = co_await std::move(operation);
  if (done) co_return;
  base::log_warn(kLog, "platform action failed error={} label={}", core::connector_error_text(done.error()), label);
  publish_notice(*engine, platform_action_failed_notice(platform, label, done.error()));
}

void spawn_platform_action_task(EngineRef engine, core::Platform platform, std::string label,
                                PlatformOperation operation) {
  // The executor and the name are read first, since `engine` and `label` are moved away in the
  // spawn call.
  const auto executor = engine->executor();
  std::string name = "platform action: " + label;
  async::spawn(executor, std::move(name),
               run_platform_action(std::move(engine), platform, std::move(label), std::move(operation)));
}

}  // namespace corvalith::engine
