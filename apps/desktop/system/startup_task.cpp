#include "apps/desktop/system/startup_task.hpp"

#include <fmt/format.h>

#include "engine/jobs/run_blocking.hpp"

namespace corvalith::desktop {

namespace {

class NoPackage final : public StartupTasks {
 public:
  std::expected<std::unique_ptr<StartupTask>, std::string> get(std::string_view) override {
    return std::unexpected(std::string("the program isn't installed as a package"));
  }
};

}  // namespace

std::shared_ptr<StartupTasks> system_startup_tasks() { return std::make_shared<NoPackage>(); }

std::expected<void, std::string> set_startup_task(StartupTasks& tasks, bool on) {
  auto task = tasks.get(kStartupTaskId);
  if (!task) return std::unexpected(fmt::format("no startup task in the package ({})", task.error()));
  if (!on) return (*task)->disable();
  auto state = (*task)->request_enable();
  if (!state) return std::unexpected(std::move(state.error()));
  switch (static_cast<StartupTaskState>(*state)) {
    case StartupTaskState::Enabled:
    case StartupTaskState::EnabledByPolicy:
      return {};
    case StartupTaskState::DisabledByUser:
      return std::unexpected(std::string("turned off in Windows Settings > Apps > Startup; turn Corvalith on there"));
    case StartupTaskState::DisabledByPolicy:
      return std::unexpected(std::string("turned off by this PC's policy"));
    default:
      return std::unexpected(fmt::format("Windows left it off (state {})", *state));
  }
}

async::Task<engine::EngineResult<std::expected<void, std::string>>> set_startup_task_job(
    std::shared_ptr<StartupTasks> tasks, bool on) {
  auto job = engine::run_blocking([tasks = std::move(tasks), on] { return set_startup_task(*tasks, on); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::desktop
