/*
 * Checks that finish_library_change drops the push-to-hold entries when a collection was switched,
 * and leaves them when it wasn't. The holds are planted straight into the engine's table, and a
 * counting host is installed so that a put-back would show up as a command.
 */
#include "engine/golive_tasks/loop/library_change_end.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/studio_host/held_items.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

// Counts the commands it is sent: a put-back is one.
class CountingHost final : public studio::StudioHost {
 public:
  std::atomic<int> commands = 0;

  std::string debug_form() const override { return "CountingHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<json::Value> run_command(studio::StudioCommand) override {
    ++commands;
    co_return json::Value();
  }
};

class LibraryChangeEndTest : public testing::EngineTest {
 protected:
  // Adds up both containers under the table's lock, so an entry left in either one is noticed.
  std::size_t held_count() {
    HeldTable& table = engine_->held_items();
    const std::lock_guard guard(table.lock);
    return table.held.size() + table.pending.size();
  }
};

TEST_F(LibraryChangeEndTest, ASwitchedCollectionDropsEveryHoldWithoutPuttingItBack) {
  auto host = std::make_shared<CountingHost>();
  set_studio_host(*engine_, host);
  HeldTable& table = engine_->held_items();
  {
    const std::lock_guard guard(table.lock);
    table.held["push_show:Live\nBRB"] = {PushHoldKind::Show, "Live", "BRB", 2, false, 7};
    table.pending.push_back({PushHoldKind::Hide, "Live", "Cam", 1, true, 7});
  }
  // The control run: without a switch both planted entries stay, so the zero further down is due
  // to the switched flag.
  run(finish_library_change(engine_, {.switched = false, .studio_present = false}));
  EXPECT_EQ(held_count(), 2u);

  // Taken before the switch, as a press that began earlier would have done. Dropping the holds
  // makes this number out of date, and the insert at the end is refused for it.
  const auto resets = table.resets;
  run(finish_library_change(engine_, {.switched = true, .studio_present = false}));
  EXPECT_EQ(held_count(), 0u);
  EXPECT_EQ(host->commands.load(), 0);
  // A press whose list read raced the switch records nothing.
  EXPECT_FALSE(insert_held_entry(table, resets, "push_hide:Live\nCam", {}));
}

}  // namespace
}  // namespace corvalith::engine
