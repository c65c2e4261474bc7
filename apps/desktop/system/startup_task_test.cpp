/*
 * Puts fake tasks behind set_startup_task so that the test chooses the state number or error the
 * system returns, then checks the answer through its text. The second test uses the real
 * system_startup_tasks of this build, which has no package.
 */
#include "apps/desktop/system/startup_task.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace corvalith::desktop {
namespace {

struct FakeTask final : StartupTask {
  std::expected<std::int32_t, std::string> answer;
  bool* disabled;
  FakeTask(std::expected<std::int32_t, std::string> a, bool* d) : answer(std::move(a)), disabled(d) {}
  std::expected<std::int32_t, std::string> request_enable() override { return answer; }
  std::expected<void, std::string> disable() override {
    *disabled = true;
    return {};
  }
};

// A get makes a new task that points back at disabled here, since the task itself is destroyed
// before the test can look; this object must outlive it.
struct FakeTasks final : StartupTasks {
  std::expected<std::int32_t, std::string> answer = 2;
  bool disabled = false;
  std::expected<std::unique_ptr<StartupTask>, std::string> get(std::string_view id) override {
    EXPECT_EQ(id, "CorvalithStartup");
    return std::make_unique<FakeTask>(answer, &disabled);
  }
};

TEST(StartupTask, EachStateTheSystemLeavesHasItsAnswer) {
  struct Case {
    std::expected<std::int32_t, std::string> state;
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {2, std::nullopt},
      {4, std::nullopt},
      {1, "turned off in Windows Settings > Apps > Startup; turn Corvalith on there"},
      {3, "turned off by this PC's policy"},
      {0, "Windows left it off (state 0)"},
      {7, "Windows left it off (state 7)"},
      {std::unexpected(std::string("access denied")), "access denied"},
  };
  for (const auto& c : cases) {
    FakeTasks tasks;
    tasks.answer = c.state;
    auto set = set_startup_task(tasks, true);
    // A success becomes an empty optional, so one comparison covers both outcomes.
    EXPECT_EQ(set ? std::nullopt : std::optional<std::string>(to_text(set.error())), c.failure);
    // Asking for on must not go through disable, whatever the state.
    EXPECT_FALSE(tasks.disabled);
  }
  FakeTasks tasks;
  EXPECT_TRUE(set_startup_task(tasks, false));
  EXPECT_TRUE(tasks.disabled);
}

TEST(StartupTask, WithoutAPackageTheTaskIsNotThere) {
  auto set = set_startup_task(*system_startup_tasks(), true);
  ASSERT_FALSE(set);
  EXPECT_EQ(to_text(set.error()), "no startup task in the package (the program isn't installed as a package)");
}

}  // namespace
}  // namespace corvalith::desktop
