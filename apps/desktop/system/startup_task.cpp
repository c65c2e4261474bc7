/*
 * Asks the system to switch the startup task and sorts its answer into success or a
 * StartupTaskProblem, which to_text puts into words. The system is reached only through the
 * StartupTasks interface, and the implementation here answers that there is no package.
 * set_startup_task makes the blocking calls; set_startup_task_job wraps it for coroutines.
 */
#include "apps/desktop/system/startup_task.hpp"

#include <fmt/format.h>

#include "base/overload.hpp"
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

std::string to_text(const StartupTaskProblem& problem) {
  using namespace startup_task_problem;
  // The problem type derives from std::variant, so the cast hands visit the base.
  return std::visit(
      base::Overload{
          [](const NoTask& p) { return fmt::format("no startup task in the package ({})", p.system_text); },
          [](const SystemFailed& p) { return p.system_text; },
          [](DisabledByUser) -> std::string {
            return "turned off in Windows Settings > Apps > Startup; turn Corvalith on there";
          },
          [](DisabledByPolicy) -> std::string { return "turned off by this PC's policy"; },
          [](const LeftOff& p) { return fmt::format("Windows left it off (state {})", p.state); },
      },
      static_cast<const StartupTaskProblem::variant&>(problem));
}

std::expected<void, StartupTaskProblem> set_startup_task(StartupTasks& tasks, bool on) {
  using namespace startup_task_problem;
  auto task = tasks.get(kStartupTaskId);
  if (!task) return std::unexpected(NoTask{std::move(task.error())});
  if (!on) {
    if (auto off = (*task)->disable(); !off) return std::unexpected(SystemFailed{std::move(off.error())});
    return {};
  }
  // The request can succeed and still leave the task off, so the state it returns decides.
  auto state = (*task)->request_enable();
  if (!state) return std::unexpected(SystemFailed{std::move(state.error())});
  // The enum's underlying type is fixed, so a number it doesn't list, such as 7, is still a valid
  // value and reaches default, as plain Disabled (0) does.
  switch (static_cast<StartupTaskState>(*state)) {
    case StartupTaskState::Enabled:
    case StartupTaskState::EnabledByPolicy:
      return {};
    case StartupTaskState::DisabledByUser:
      return std::unexpected(DisabledByUser{});
    case StartupTaskState::DisabledByPolicy:
      return std::unexpected(DisabledByPolicy{});
    default:
      return std::unexpected(LeftOff{*state});
  }
}

async::Task<engine::EngineResult<std::expected<void, StartupTaskProblem>>> set_startup_task_job(
    std::shared_ptr<StartupTasks> tasks, bool on) {
  // The job owns a share of tasks, so the object outlives the call. The outer result is the job's,
  // the inner one the switch's own.
  auto job = engine::run_blocking([tasks = std::move(tasks), on] { return set_startup_task(*tasks, on); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::desktop
