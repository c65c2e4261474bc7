// Launch at login as the application package's startup task, which only the
// system can switch. The system's calls block their thread, so the switch is
// one blocking job. Where there is no packaged application (this build's
// platforms), the system layer answers as a package without the task does.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "base/async/task.hpp"
#include "engine/error.hpp"

namespace corvalith::desktop {

inline constexpr std::string_view kStartupTaskId = "CorvalithStartup";

// As the system numbers them.
enum class StartupTaskState : std::int32_t {
  Disabled = 0,
  DisabledByUser = 1,
  Enabled = 2,
  DisabledByPolicy = 3,
  EnabledByPolicy = 4,
};

class StartupTask {
 public:
  virtual ~StartupTask() = default;
  // The state the task is in after the request; a failure is the system's text.
  [[nodiscard]] virtual std::expected<std::int32_t, std::string> request_enable() = 0;
  [[nodiscard]] virtual std::expected<void, std::string> disable() = 0;
};

class StartupTasks {
 public:
  virtual ~StartupTasks() = default;
  [[nodiscard]] virtual std::expected<std::unique_ptr<StartupTask>, std::string> get(std::string_view id) = 0;
};

// The system's startup tasks.
[[nodiscard]] std::shared_ptr<StartupTasks> system_startup_tasks();

// Why the task stayed as it was.
namespace startup_task_problem {
struct NoTask { std::string system_text; };  // "no startup task in the package (...)"
struct SystemFailed { std::string system_text; };  // the system's own text
struct DisabledByUser {};    // "turned off in Windows Settings > Apps > Startup; turn Corvalith on there"
struct DisabledByPolicy {};  // "turned off by this PC's policy"
struct LeftOff { std::int32_t state = 0; };  // "Windows left it off (state 0)"
}  // namespace startup_task_problem

struct StartupTaskProblem
    : std::variant<startup_task_problem::NoTask, startup_task_problem::SystemFailed,
                   startup_task_problem::DisabledByUser, startup_task_problem::DisabledByPolicy,
                   startup_task_problem::LeftOff> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const StartupTaskProblem& problem);

// Blocking: turns the package's task on or off, or says why it stayed as it
// was (turned off by the user or a policy included).
[[nodiscard]] std::expected<void, StartupTaskProblem> set_startup_task(StartupTasks& tasks, bool on);

[[nodiscard]] async::Task<engine::EngineResult<std::expected<void, StartupTaskProblem>>> set_startup_task_job(
    std::shared_ptr<StartupTasks> tasks, bool on);

}  // namespace corvalith::desktop
