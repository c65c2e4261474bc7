/*
 * Tests the quit from the drain of single stop actions up to a whole close with a recording on
 * disk. The first three tests call drain_studio_outputs alone, with actions that end, hang or
 * throw. The last two go through close_studio_at_exit, once with the Studio's state borrowed and
 * once with it free. That state lives in one slot shared by the tests, so a test that puts
 * something in has to leave the slot empty again.
 */
#include "studio/host/changes/studio_exit.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/log_capture.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/studio_cell.hpp"
#include "studio/lifecycle/output_flags.hpp"
#include "studio/session/session_note.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kTarget = "corvalith::studio";

// An action the test lets go of once the drain has given up on it, so no thread
// is left waiting behind the test.
struct Held {
  // Atomic because the test's thread sets it while a drain thread polls it.
  std::atomic<bool> released{false};
  void wait() const {
    // Bounded to 60000 sleeps of 1 ms, so about a minute, and a test that fails before the release
    // still lets its thread end.
    for (int i = 0; i < 60000 && !released.load(); ++i) std::this_thread::sleep_for(1ms);
  }
};

TEST(StudioExit, DrainGivesTrueOnlyWhenEveryActionReportsItsEndInTime) {
  // With nothing to stop there is nothing to wait for, so even a zero deadline gives true.
  EXPECT_TRUE(drain_studio_outputs({}, 0ms));

  std::vector<std::string> names;
  // The three actions run on threads of their own and append to one vector, so each append takes
  // this lock.
  std::mutex names_mutex;
  std::vector<StopAction> quick;
  for (int i = 0; i < 3; ++i) {
    quick.emplace_back([&] {
      char name[32] = {};
      // The expected name has 15 characters, the most Linux keeps for a thread name beside its
      // terminating zero.
      pthread_getname_np(pthread_self(), name, sizeof name);
      const std::lock_guard lock(names_mutex);
      names.emplace_back(name);
    });
  }
  // The actions hold the locals above by reference, so the deadline is long enough for all three
  // to end before the test leaves.
  EXPECT_TRUE(drain_studio_outputs(std::move(quick), 60s));
  EXPECT_EQ(names, (std::vector<std::string>(3, "corvalith-drain")));
}

TEST(StudioExit, AnActionPastTheDeadlineGivesFalseWithTheCountsInTheWarning) {
  base::testing::LogCapture log(kTarget);
  // Shared with the action, because its thread is still waiting in it after the drain has
  // returned.
  auto held = std::make_shared<Held>();
  std::vector<StopAction> actions;
  actions.emplace_back([] {});
  actions.emplace_back([held] { held->wait(); });
  actions.emplace_back([] {});
  // The two quick ones report long before the slow one is let go.
  EXPECT_FALSE(drain_studio_outputs(std::move(actions), 2000ms));
  // Copied before the release, so nothing the late thread does can change what is compared.
  const auto lines = log.lines();
  held->released = true;
  // The two empty actions make finished=2 and the held one only counts in total=3. Comparing the
  // whole list also shows that nothing else was logged to this target.
  EXPECT_EQ(lines, (std::vector<std::string>{"warning Studio outputs exceeded shutdown drain deadline finished=2 "
                                             "total=3 timeout_ms=2000"}));
}

TEST(StudioExit, AnActionThatEndsWithoutReportingGivesFalse) {
  base::testing::LogCapture log(kTarget);
  std::vector<StopAction> actions;
  actions.emplace_back([] {});
  // The throw has to stay inside the drain's thread: an exception leaving a std::thread would end
  // the program.
  actions.emplace_back([] { throw std::runtime_error("the output broke"); });
  // The channel closes once both threads are gone; the wait doesn't run to its deadline.
  EXPECT_FALSE(drain_studio_outputs(std::move(actions), 60s));
  // The false came from the missing report and not from a timeout, so no deadline warning may
  // appear.
  EXPECT_EQ(log.count("drain deadline"), 0U);
}

TEST(StudioExit, WhileATaskHoldsTheStateNothingCloses) {
  base::testing::LogCapture log(kTarget);
  store::testing::TempFolder data;
  const StudioContext context{data.path(), {}};
  // The close runs inside the borrow, so taking the state fails and close_studio_at_exit returns
  // before it drains or saves anything. The zero deadlines therefore play no part in the result.
  auto inside = with_studio_state([&](StudioState& s) {
    s.collection_name = "Held";
    return close_studio_at_exit(context, {.drain = 0ms, .saves = 0ms});
  });
  ASSERT_TRUE(inside);
  EXPECT_FALSE(*inside);
  EXPECT_TRUE(log.contains("warning Studio state is still borrowed on close"));
  auto kept = with_studio_state([](StudioState& s) { return s.collection_name; });
  ASSERT_TRUE(kept);
  // The name set inside the borrow is still there, so the refused close neither moved the state
  // out nor reset it.
  EXPECT_EQ(*kept, std::optional<std::string>("Held"));
  (void)take_studio_state_at_exit();
}

TEST(StudioExit, ARecordingStopsTheFlagsClearAndTheSlotIsLeftEmpty) {
  store::testing::TempFolder data;
  const auto file = store::studio_file_path(data.path(), store::LibraryKind::Collections, "untitled");
  std::filesystem::create_directories(file.parent_path());
  store::testing::write_plain(file,
                              R"({"current_program_scene":"Main","current_scene":"Main","sources":[)"
                              R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill",)"
                              R"("settings":{"color":4278190335,"width":320,"height":180}},)"
                              R"({"id":"scene","versioned_id":"scene","name":"Main",)"
                              R"("settings":{"id_counter":1,"items":[{"name":"Fill","id":1,"visible":true}]}}]})");
  const auto profile = store::studio_file_path(data.path(), store::LibraryKind::Profiles, "untitled");
  std::filesystem::create_directories(profile.parent_path());
  store::testing::write_plain(profile, R"({"width":320,"height":180,"fps":30,"record_format":"mkv",)"
                                       R"("record_remux":false,"record_folder":")" +
                                           (data.path() / "recordings").string() + "\"}");
  store::save_studio_library(data.path(), store::default_library());
  // Library saves are queued to a worker, so this wait puts the library on disk before the Studio
  // opens from it.
  ASSERT_TRUE(store::wait_for_saves(5s));
  const StudioContext context{data.path(), {}};

  // Opening and starting share one borrow, which ends with this statement. The close below needs
  // that, since it can't take a state still borrowed.
  auto started = with_studio_state([&](StudioState& s) -> std::expected<json::Value, std::string> {
    if (auto open = open_studio(s, context, {}); !open) return std::unexpected(open.error());
    return start_recording(s);
  });
  // Two layers can fail: the borrow itself, and inside it the opening or the start, whose error
  // text is printed.
  ASSERT_TRUE(started && *started) << (started && !*started ? started->error() : "");
  EXPECT_EQ(output_flags() & kRecordingRunning, kRecordingRunning);

  // A real recording has to finish its file here, so the drain gets far more than the default 3
  // seconds.
  EXPECT_TRUE(close_studio_at_exit(context, {.drain = 30s, .saves = 10s}));
  EXPECT_EQ(output_flags(), 0U);
  // The slot can be borrowed again after the exit and then holds a state with no stage and no
  // recording.
  auto after = with_studio_state([](StudioState& s) { return s.stage == nullptr && !s.recording; });
  EXPECT_TRUE(after && *after);
  // A clean close removes the session note.
  EXPECT_FALSE(std::filesystem::exists(session_note_path(data.path())));
}

}  // namespace
}  // namespace corvalith::studio
