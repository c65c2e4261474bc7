/*
 * Tests when holds are put back and what happens to a refusal, against a scripted Studio host. The
 * fixture installs the host in a real engine and fills the held table directly, with no key
 * presses. Each test then runs an engine call and compares the commands the host recorded with
 * what is left in the table. Commands are compared as short texts such as "back Live 2", where
 * "back" is a cleared override and "hold" a set one.
 */
#include "engine/studio_host/held_put_back.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/testing/log_capture.hpp"
#include "engine/engine.hpp"
#include "engine/studio_host/library_change.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

namespace cmd = studio::command;

// A Studio that keeps the commands it is sent, in order; a put-back is refused
// while `busy` lasts, or as gone for a target named in `gone`.
class ScriptedHost final : public studio::StudioHost {
 public:
  // Read by recording_status: true reports an active recording, which makes begin_library_change
  // refuse. Set it before the engine call it should affect.
  bool recording = false;

  std::string debug_form() const override { return "ScriptedHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<studio::StudioStatus> status() override {
    co_return studio::StudioStatus{.available = true, .open = true};
  }
  studio::HostTask<json::Value> group_status() override { co_return json::Value(); }
  studio::HostTask<json::Value> recording_status() override {
    co_return recording ? json::Value{{"active", true}} : json::Value();
  }
  studio::HostTask<json::Value> stats() override { co_return json::Value::object(); }
  // The call is recorded before any refusal is decided, so calls() counts refused attempts too.
  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override {
    const auto call = name_of(command);
    const std::lock_guard guard(lock_);
    calls_.push_back(call);
    // Checked before `busy_`, so a gone target doesn't use up a busy refusal. The text contains
    // "no such", which error_means_missing takes as gone.
    if (gone_.contains(call)) co_return std::unexpected("There is no such item as " + call + ".");
    if (call.starts_with("back") && busy_ > 0) {
      --busy_;
      // Contains none of the signs error_means_missing looks for, so the put-back is kept for
      // another try.
      co_return std::unexpected(std::string("The Studio is busy with another change."));
    }
    co_return json::Value();
  }

  std::vector<std::string> calls() const {
    const std::lock_guard guard(lock_);
    return calls_;
  }
  // The next `busy` clearing commands are refused, whatever their target. `gone` holds whole call
  // texts, such as "back Live 2", not bare item names.
  void refuse(int busy, std::set<std::string> gone) {
    const std::lock_guard guard(lock_);
    busy_ = busy;
    gone_ = std::move(gone);
  }

 private:
  static std::string name_of(const studio::StudioCommand& c) {
    return std::visit(
        [](const auto& x) -> std::string {
          using C = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<C, cmd::HoldItem>) {
            // Tests whether the optional holds a value, not the value itself: a hold that hides an
            // item still reads "hold", and only an empty state reads "back".
            return fmt::format("{} {} {}", x.shown ? "hold" : "back", x.scene, x.item);
          } else if constexpr (std::is_same_v<C, cmd::HoldFilter>) {
            return fmt::format("{} {} {}", x.enabled ? "hold" : "back", x.source, x.filter);
          } else if constexpr (std::is_same_v<C, cmd::Undo>) {
            return "undo";
          } else if constexpr (std::is_same_v<C, cmd::Redo>) {
            return "redo";
          } else {
            return "other";
          }
        },
        static_cast<const studio::StudioCommandVariant&>(c));
  }

  // Guards the recorded calls and the script, since the engine's retry task can send commands
  // while the test reads them. Mutable so that calls() can be const.
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
  int busy_ = 0;
  std::set<std::string> gone_;
};

class HeldPutBackTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    host_ = std::make_shared<ScriptedHost>();
    set_studio_host(*engine_, host_);
  }
  // BRB (item 2 of Live) shown and Mic's Gate off while their keys are down.
  void hold_two() {
    HeldTable& table = engine_->held_items();
    const std::lock_guard guard(table.lock);
    // Assigned by key, so calling hold_two again while the entries are still there leaves two, not
    // four. The item id, 2, is what appears in the call text; the filter entry has none and is
    // named by its text.
    table.held["push_show:Live\nBRB"] = {PushHoldKind::Show, "Live", "BRB", 2, false, 7};
    table.held["push_filter_off:Mic\nGate"] = {PushHoldKind::FilterOff, "Mic", "Gate", 0, true, 7};
  }
  std::size_t held_count() {
    HeldTable& table = engine_->held_items();
    const std::lock_guard guard(table.lock);
    return table.held.size();
  }
  // Takes the lock because the test polls this while the retry task may be changing the list.
  std::size_t pending_count() {
    HeldTable& table = engine_->held_items();
    const std::lock_guard guard(table.lock);
    return table.pending.size();
  }
  // Shared with the engine, so the test scripts and reads the same object the engine sends its
  // commands to.
  std::shared_ptr<ScriptedHost> host_;
};

TEST_F(HeldPutBackTest, UndoAndRedoPutEveryHoldBackBeforeTheyAreSent) {
  for (const auto& [command, sent] :
       {std::pair(studio::StudioCommand(cmd::Undo{}), "undo"), std::pair(studio::StudioCommand(cmd::Redo{}), "redo")}) {
    SCOPED_TRACE(sent);
    hold_two();
    // A command its field check refuses reaches neither the put-back nor the Studio.
    const auto before = host_->calls().size();
    EXPECT_FALSE(run(run_studio_command(*engine_, cmd::SwitchScene{""})));
    EXPECT_EQ(host_->calls().size(), before);
    EXPECT_EQ(held_count(), 2u);

    ASSERT_TRUE(run(run_studio_command(*engine_, command)));
    const auto calls = host_->calls();
    // Two clearing commands and then the undo or redo itself. Counting from `before` keeps the
    // second round apart from the first.
    ASSERT_EQ(calls.size(), before + 3);
    // The map orders the keys: the filter's comes first.
    EXPECT_EQ(std::vector(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"back Mic Gate", "back Live 2", sent}));
    EXPECT_EQ(held_count(), 0u);
  }
}

TEST_F(HeldPutBackTest, OnlyACollectionChangeThatMayGoOnAndAsksForItPutsBack) {
  struct Case {
    std::string_view kind;
    bool put_back;
    bool recording;
    bool allowed;
    bool puts_back;
  };
  // Only the first row meets all the conditions: a collection change, put-back asked for, and no
  // recording to refuse it. The others each break one of them and must leave both holds in the
  // table.
  const Case cases[] = {
      {"collections", true, false, true, true},
      {"collections", true, true, false, false},  // refused: the holds stay
      {"collections", false, false, true, false},
      {"profiles", true, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} put_back={} recording={}", c.kind, c.put_back, c.recording));
    hold_two();
    host_->recording = c.recording;
    const auto before = host_->calls().size();
    auto change = run(begin_library_change(*engine_, c.kind, c.put_back));
    EXPECT_EQ(change.has_value(), c.allowed);
    // Only run_command records calls, so the status questions asked on the way don't count: the
    // difference is one clear per hold, or nothing.
    EXPECT_EQ(host_->calls().size(), before + (c.puts_back ? 2 : 0));
    EXPECT_EQ(held_count(), c.puts_back ? 0u : 2u);
  }
}

TEST_F(HeldPutBackTest, ARefusedPutBackWaitsAndIsTriedAgainAndAGoneOneIsDropped) {
  base::testing::LogCapture log("corvalith_engine::studio_host");
  hold_two();
  // The filter's key sorts first, so "back Mic Gate" takes the single busy refusal and waits.
  // "back Live 2" is then answered as gone and dropped. The retry sends the filter's clear again,
  // giving two calls for it and one for the item.
  host_->refuse(1, {"back Live 2"});
  run(put_back_held_items(*engine_));
  EXPECT_EQ(held_count(), 0u);
  EXPECT_EQ(log.count("a held item or filter is gone: nothing to put back"), 1u);
  EXPECT_EQ(log.count("a held item or filter couldn't be put back yet; trying again"), 1u);
  // The retry a little later puts the filter back; the test only waits for it.
  for (int i = 0; i < 400 && pending_count() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(pending_count(), 0u);
  const auto calls = host_->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "back Mic Gate"), 2);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "back Live 2"), 1);
}

// The first text matches on "has no", the second only after lowering, and the third has no sign,
// so such a put-back would be tried again.
TEST(HeldPutBack, AFailureMeansGoneOnlyWhenItSaysSo) {
  EXPECT_TRUE(error_means_missing("\"Red\" has no filter called \"Bright\"."));
  EXPECT_TRUE(error_means_missing("Scene NOT FOUND"));
  EXPECT_FALSE(error_means_missing("Studio isn't started."));
}

}  // namespace
}  // namespace corvalith::engine
