// The Studio's encode groups while it streams: they follow the plan (what it
// dropped closes unless still in use, what it adds opens, what runs is left
// alone), a group that can't start is told at its destinations, groups left by
// quality switches close, and stopping every group forgets them all first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/log_capture.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/encodes/live_encode_groups.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationCanvas;

// The id decides whether the group counts as the lighter stream: only "light" sets the flag.
golive::PlannedGroup planned(std::string id, std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                             DestinationCanvas canvas = DestinationCanvas::Main) {
  golive::PlannedGroup g;
  g.id = std::move(id);
  g.quality = {.width = width, .height = height, .fps = fps, .kbps = 3000, .canvas = canvas};
  g.light = g.id == "light";
  return g;
}

// A plan of `groups`, each feeding the destination named after it.
golive::EncodePlan plan_of(std::vector<golive::PlannedGroup> groups) {
  golive::EncodePlan plan;
  for (auto& g : groups) {
    // A group "g_720" feeds "to_g_720", the id under which the tests later look up the refusal.
    const std::string dest = "to_" + g.id;
    g.members = {dest};
    plan.destinations[dest] = {.id = dest, .group_id = g.id, .quality = g.quality};
    // Moved last, since the id and quality are still read for the destination above.
    plan.groups.push_back(std::move(g));
  }
  return plan;
}

golive::EncodeGroup live_group(std::string name) {
  return {.name = std::move(name), .quality = {.width = 1920, .height = 1080, .fps = 30}};
}

// Puts a fake host in the engine's slot and lets tests set up live groups and readers directly, so
// no real stream start is needed. The fake records which groups it was asked to open or close, and
// the tests compare that record with the engine's state.
class LiveEncodeGroups : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
    // With this flag on, apply_plan_live spares the main group; without it, a plan that lacks
    // "main" would close it.
    state().studio_outputs_on.store(true);
  }
  GoLiveState& state() { return engine_->golive(); }
  void set_live(std::vector<std::string> names) {
    std::map<std::string, golive::EncodeGroup> live;
    for (auto& n : names) {
      // Each hub really begins a stream, so a later check that no hub is live proves that
      // something ended it.
      golive::hub_begin_stream(*get_or_create_hub(state(), n, false));
      live.emplace(n, live_group(n));
    }
    state().live_groups.set(std::move(live));
  }
  // Makes a group count as in use. groups_in_use looks only at the group name; the other fields
  // just complete the record.
  void feed_running(const std::string& id, const std::string& group) {
    auto [tx, rx] = golive::new_destination_status();
    state().running.update([&](auto& running) {
      running.emplace(id, RunningDestination{group, new_signal_cell(), rx, new_signal_cell(), std::nullopt, false});
    });
  }
  std::vector<std::string> live() {
    const auto names = live_group_names(state());
    return {names.begin(), names.end()};
  }
  bool apply(const golive::EncodePlan& plan) { return run(apply_plan_live(*engine_, plan)); }
  // Empty when no refusal was recorded, which the tests tell apart from a recorded sentence.
  std::optional<std::string> reason(const std::string& id) {
    const auto reasons = state().start_blocked_reasons.get();
    auto it = reasons.find(id);
    return it == reasons.end() ? std::nullopt : std::optional(it->second);
  }

  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
};

TEST_F(LiveEncodeGroups, TheGroupsThatRunFollowThePlan) {
  // Each live group meets a different rule: "main" is spared by the outputs flag, "kept" by the
  // destination reading it, and "old" by nothing, so it alone closes. None of the three is in the
  // plan.
  set_live({"main", "old", "kept"});
  feed_running("still_fed", "kept");
  const bool again = apply(plan_of({planned("new", 1280, 720, 60)}));
  EXPECT_FALSE(again);
  EXPECT_EQ(host_->closed(), std::vector<std::string>{"old"})
      << "main stays while the Studio streams for go-live; a group a destination reads stays";
  EXPECT_EQ(host_->opened_names(), std::vector<std::string>{"new"});
  EXPECT_EQ(live(), (std::vector<std::string>{"kept", "main", "new"}));
  EXPECT_TRUE(state().hubs.read([](const auto& hubs) { return !hubs.contains("old"); }));
}

TEST_F(LiveEncodeGroups, APlannedGroupAlreadyLiveIsNeitherMeasuredNorOpenedAgain) {
  set_live({"main"});
  auto plan = plan_of({planned("main", 1920, 1080, 30)});
  // An exceeded budget would turn away any group that reaches the check, so the missing refusal
  // shows that live groups are skipped before it.
  plan.budget.status = golive::BudgetStatus::Over;
  EXPECT_FALSE(apply(plan));
  EXPECT_TRUE(host_->opened().empty());
  EXPECT_EQ(reason("to_main"), std::nullopt);
}

TEST_F(LiveEncodeGroups, AGroupThatCantStartIsToldAtItsDestinations) {
  struct Case {
    const char* name;
    golive::PlannedGroup group;
    // Two layers: an empty optional means the host must not be asked at all, while a filled one
    // holds the host's answer, either a value such as false or an error text.
    std::optional<studio::HostResult<json::Value>> answer;  // none: kept out by the budget
    std::optional<std::string> budget_note;
    std::string sentence;
    bool again;
  };
  // A plain false gives a sentence without a cause, while an error has its text added after the
  // colon. Over the budget, the plan's note is told word for word if there is one. Only the
  // "light" row expects true, the sign to plan again.
  const Case cases[] = {
      {"declined", planned("g_720", 1280, 720, 60), json::Value(false), std::nullopt,
       "This host couldn't start the 1280x720@60 encode.", false},
      {"failed", planned("g_480", 854, 480, 30), std::unexpected(std::string("No encoder left.")), std::nullopt,
       "Couldn't start the 854x480@30 encode: No encoder left.", false},
      {"vertical over the budget without a sentence", planned("vertical", 1080, 1920, 30, DestinationCanvas::Vertical),
       std::nullopt, std::nullopt, "Vertical canvas is turned off in Studio, so this destination could not start.",
       false},
      {"over the budget with the plan's sentence", planned("g_1440", 2560, 1440, 60), std::nullopt,
       "Your PC can't encode all of this at once.", "Your PC can't encode all of this at once.", false},
      {"the lighter stream failed: plan again", planned("light", 1280, 720, 30),
       std::unexpected(std::string("No.")), std::nullopt, "Couldn't start the 1280x720@30 encode: No.", true},
  };
  golive::GoLiveConfig config;
  // Only the destination on the lighter stream and the rerouted one are configured. The other
  // rows' destinations exist in the plan alone, and their refusals are recorded all the same.
  config.destinations = {{.id = "to_light", .kind = golive::DestinationKind::Custom, .url = "rtmp://127.0.0.1:1/live",
                          .enabled = true, .light = true},
                         {.id = "routed", .kind = golive::DestinationKind::Custom, .url = "rtmp://127.0.0.1:1/live",
                          .enabled = true}};
  set_golive_config(state(), config);
  set_live({"main"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Moved to the lighter stream for a slow route: with no lighter stream
    // planned, or one that didn't start, it goes back to the full one.
    state().route_tracker.update([](golive::RouteWatch& t) {
      // Set again for each row, because the row before has just cleared it and the last check
      // would otherwise pass by itself.
      t.on_lighter["routed"] = {std::chrono::steady_clock::now(), std::chrono::seconds(120)};
    });
    auto plan = plan_of({c.group});
    if (c.answer) {
      host_->open_answers[c.group.id] = *c.answer;
    } else {
      // The plan's verdict alone keeps the group out, whatever the check beside the live groups
      // would find.
      plan.budget.status = golive::BudgetStatus::Over;
      plan.budget.note = c.budget_note;
    }
    // The fake's record grows over the rows, so the count is compared with the one before this
    // call. A refused opening is recorded too, hence one more whenever an answer was prepared.
    const std::size_t opens = host_->opened().size();
    EXPECT_EQ(apply(plan), c.again);
    EXPECT_EQ(host_->opened().size(), opens + (c.answer ? 1 : 0));
    EXPECT_EQ(reason("to_" + c.group.id), c.sentence);
    EXPECT_TRUE(state().blocked_standbys.get().contains("to_" + c.group.id));
    // A refused group never enters the live map, so each row starts again from "main" alone.
    EXPECT_EQ(live(), std::vector<std::string>{"main"});
    EXPECT_FALSE(state().route_tracker.read([](const auto& t) { return golive::route_on_lighter(t, "routed"); }));
  }
}

TEST_F(LiveEncodeGroups, NothingChangesWithoutASession) {
  // The fixture's host is present and would be asked to open g_720; the early return comes from
  // the missing session.
  EXPECT_FALSE(apply(plan_of({planned("g_720", 1280, 720, 60)})));
  EXPECT_TRUE(host_->opened().empty());
}

TEST_F(LiveEncodeGroups, RetiredSwitchGroupsCloseUnlessStillRead) {
  set_live({"main", "sw_a", "sw_b"});
  feed_running("reader", "sw_b");
  // Both names are retired, but "sw_b" still has a reader, so only "sw_a" may close.
  state().retired_switch_groups.set({"sw_a", "sw_b"});
  run(stop_retired_switch_groups(*engine_));
  EXPECT_EQ(host_->switch_closed(), std::vector<std::string>{"sw_a"});
  EXPECT_EQ(live(), (std::vector<std::string>{"main", "sw_b"}));
  // The list is emptied in full, the spared "sw_b" included, so the second call below closes
  // nothing more.
  EXPECT_TRUE(state().retired_switch_groups.get().empty());
  run(stop_retired_switch_groups(*engine_));
  EXPECT_EQ(host_->switch_closed().size(), 1U) << "nothing left to retire";
}

TEST_F(LiveEncodeGroups, StoppingEveryGroupForgetsThemFirstAndEndsEveryHub) {
  base::testing::LogCapture logs("corvalith::engine::golive");
  set_live({"main", "light", "g_custom"});
  // Groups close in name order: g_custom, light, main. The failure in the middle shows that the
  // loop goes on, since "main" must still be closed after it.
  host_->close_errors["light"] = "The light encoder hung.";
  // Filled beforehand so that the empty values checked after the stop show a real reset.
  state().blocked_standbys.set({"x"});
  state().studio_outputs_status.set(json::Value{{"main", true}});
  state().live.store(true);
  run(stop_all_encode_groups(*engine_));

  EXPECT_EQ(host_->closed(), (std::vector<std::string>{"g_custom", "light", "main"}));
  EXPECT_TRUE(live().empty());
  EXPECT_TRUE(state().blocked_standbys.get().empty());
  EXPECT_EQ(state().studio_outputs_status.get(), std::nullopt);
  EXPECT_FALSE(state().live.load());
  EXPECT_FALSE(any_hub_live(state()));
  // Retiring ends the stream of each hub, but only the custom group's hub leaves the registry;
  // those of "main" and "light" stay under their names.
  state().hubs.read([](const auto& hubs) {
    EXPECT_TRUE(hubs.contains("main") && hubs.contains("light"));
    EXPECT_FALSE(hubs.contains("g_custom"));
    return 0;
  });
  const auto lines = logs.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.find("couldn't stop encode group cleanly group=light") != std::string::npos;
                          }),
            1);
}

}  // namespace
}  // namespace corvalith::engine
