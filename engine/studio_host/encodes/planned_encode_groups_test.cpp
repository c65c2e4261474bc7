// The Studio's stream start over the encode groups planned for the enabled
// destinations: each group opens into the hub of its name; a group that is
// refused or fails is told at its destinations and in the notes; the start
// fails only when none opens, and then leaves nothing running; a plan without
// groups streams directly into the local ingest. The stop closes every group.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/studio_host/encodes/planned_encode_groups.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_streaming.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;
using golive::DestinationKind;

// Leaves the quality unset, so a wide destination is planned into "main" and a vertical one into
// "vertical".
DestinationConfig rtmp(std::string id, DestinationCanvas canvas = DestinationCanvas::Main) {
  return {.id = std::move(id), .kind = DestinationKind::Custom, .url = "rtmp://127.0.0.1:1/live", .enabled = true,
          .canvas = canvas};
}

// The width of 1280 matters: own_group and the prepared failures recognise this destination's
// group by it, because the plan chooses the name.
DestinationConfig own_quality(std::string id) {
  auto d = rtmp(std::move(id));
  d.quality = golive::CustomQuality{.width = 1280, .height = 720, .fps = 30, .kbps = 3000};
  return d;
}

// Drives the start and stop through studio_set_streaming instead of calling
// open_planned_encode_groups directly. The tests thus also cover what its caller does with the
// outcome: streaming directly when there is no group, and clearing up after a failed start.
class StudioStreamGroups : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
    // The address a direct stream must go to when the plan has no groups.
    engine_->golive().ingest_address.set("rtmp://127.0.0.1:1935/live");
  }

  // Stores a key for each destination, since one without a key can't start and would drop out of
  // the plan. It returns void because gtest's ASSERT macros leave the function with a bare return.
  void configure(std::vector<DestinationConfig> destinations) {
    for (const auto& d : destinations) ASSERT_TRUE(engine_->secrets().set("golive_dest_" + d.id, "key-" + d.id));
    golive::GoLiveConfig config;
    config.destinations = std::move(destinations);
    set_golive_config(engine_->golive(), config);
  }

  EngineResult<json::Value> start() { return run(studio_set_streaming(*engine_, true)); }
  EngineResult<json::Value> stop() { return run(studio_set_streaming(*engine_, false)); }
  // The name the plan gave the destination's own 1280x720 encode.
  std::string own_group() {
    // Searches the openings the host was asked for, refused ones included, so the name is also
    // known when the group failed. Empty if no such group was requested.
    for (const auto& g : host_->opened()) {
      if (g.quality.width == 1280) return g.name;
    }
    return {};
  }
  std::vector<std::string> live_groups() {
    const auto names = live_group_names(engine_->golive());
    return {names.begin(), names.end()};
  }
  std::optional<std::string> reason(const std::string& id) {
    const auto reasons = engine_->golive().start_blocked_reasons.get();
    auto it = reasons.find(id);
    return it == reasons.end() ? std::nullopt : std::optional(it->second);
  }

  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
};

TEST_F(StudioStreamGroups, EachPlannedGroupOpensIntoTheHubOfItsName) {
  // Three destinations with different needs give three groups: the main picture, a custom 1280x720
  // one and the vertical canvas.
  configure({rtmp("wide"), own_quality("own"), rtmp("tall", DestinationCanvas::Vertical)});
  const auto started = start();
  ASSERT_TRUE(started) << to_text(started.error());
  EXPECT_EQ(*started, host_->status.value()) << "the answer is the main output's status";
  EXPECT_TRUE(host_->streams().empty()) << "no direct stream beside the groups";

  const auto opened = host_->opened_names();
  ASSERT_EQ(opened.size(), 3U);
  // Only the place of "main" is fixed; the vertical group may come anywhere after it.
  EXPECT_EQ(opened[0], "main");
  EXPECT_FALSE(own_group().empty());
  EXPECT_NE(std::find(opened.begin(), opened.end(), "vertical"), opened.end());
  auto expected = opened;
  // Openings are recorded in the order of the calls, while the live names come sorted, so the copy
  // is sorted before the two are compared.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(live_groups(), expected);
  const auto hubs = host_->hubs();
  for (std::size_t i = 0; i < opened.size(); ++i) {
    // Compares the hub objects themselves. If a group had been given a hub that isn't registered
    // under its name, this lookup would return another one and the check would fail.
    EXPECT_EQ(get_or_create_hub(engine_->golive(), opened[i], opened[i] == "vertical"), hubs[i])
        << "each group feeds the hub registered under its name: " << opened[i];
    EXPECT_TRUE(hub_is_live(*hubs[i])) << opened[i];
  }
  EXPECT_TRUE(engine_->golive().studio_outputs_on.load());
  EXPECT_TRUE(engine_->studio_streaming().get());
}

TEST_F(StudioStreamGroups, WithoutAPlannedGroupTheStudioStreamsIntoTheLocalIngest) {
  // No destinations means no groups, so the opening step returns an empty optional and the caller
  // streams directly.
  configure({});
  const auto started = start();
  ASSERT_TRUE(started) << to_text(started.error());
  EXPECT_TRUE(host_->opened().empty());
  ASSERT_EQ(host_->streams().size(), 1U);
  EXPECT_EQ(host_->streams()[0].first, "rtmp://127.0.0.1:1935/live");
  EXPECT_EQ((*started)["direct"], true);
  // The flag was never raised here: the opening step returns before it sets it.
  EXPECT_FALSE(engine_->golive().studio_outputs_on.load());
}

// One group failing beside one that opens: the start goes on, and the notes and
// the failing group's destination carry the same sentence.
TEST_F(StudioStreamGroups, AGroupThatFailsBesideOneThatOpensIsANote) {
  configure({rtmp("wide"), own_quality("own")});
  // An empty optional leaves the group to the fake's usual answer, so "main" opens and only the
  // 1280 wide group fails.
  host_->set_answer_for([](const golive::EncodeGroup& g) -> std::optional<studio::HostResult<json::Value>> {
    if (g.quality.width != 1280) return std::nullopt;
    return std::unexpected(std::string("The encoder is busy."));
  });
  const auto started = start();
  ASSERT_TRUE(started) << to_text(started.error());
  const std::string sentence = "Couldn't start the 1280x720@30 encode: The encoder is busy.";
  // The notes travel as "_group_notes" between the opening step and its caller. The final answer
  // shows them as "also", and the inner member must be gone.
  EXPECT_EQ((*started)["also"], sentence);
  EXPECT_FALSE(started->contains("_group_notes"));
  EXPECT_EQ(reason("own"), sentence);
  EXPECT_EQ(reason("wide"), std::nullopt);
  EXPECT_EQ(live_groups(), std::vector<std::string>{"main"});
  const std::string own = own_group();
  ASSERT_FALSE(own.empty());
  EXPECT_TRUE(engine_->golive().hubs.read([&](const auto& hubs) { return !hubs.contains(own); }))
      << "the hub of a custom group that didn't open leaves the registry";
}

TEST_F(StudioStreamGroups, WhenNoGroupOpensTheStartFailsAndLeavesNothingRunning) {
  struct Case {
    const char* name;
    std::vector<DestinationConfig> destinations;
    std::map<std::string, studio::HostResult<json::Value>> answers;
    // The fake keeps the vertical group's answer apart from the ones listed by name, so each row
    // sets both.
    studio::HostResult<json::Value> vertical;
    std::string message;
  };
  // The rows walk down the order of messages. A refused vertical group leaves a note, which
  // becomes the message. A refused main group leaves neither error nor note, so the general
  // sentence is used. With two failures the first error is kept, and "main" opens first.
  const Case cases[] = {
      {"the vertical group alone, refused", {rtmp("tall", DestinationCanvas::Vertical)}, {}, json::Value(false),
       "Vertical canvas is turned off in Studio, so this destination could not start."},
      {"the main group refused", {rtmp("wide")}, {{"main", json::Value(false)}}, json::Value(true),
       "No active stream picture could start."},
      {"two failures: the first one's error",
       {rtmp("wide"), rtmp("tall", DestinationCanvas::Vertical)},
       {{"main", std::unexpected(std::string("The first encoder failed."))}},
       std::unexpected(std::string("The second encoder failed.")), "The first encoder failed."},
  };
  // One after another: what held a destination back in a failed start doesn't
  // keep it out of the next start's plan.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaced as a whole, so no answer prepared for one row reaches the next.
    host_->open_answers = c.answers;
    host_->vertical_answer = c.vertical;
    // "tall" was blocked in the first row and "wide" in the second, yet the third needs both in
    // its plan to produce two failures.
    configure(c.destinations);
    const auto failed = start();
    ASSERT_FALSE(failed);
    EXPECT_EQ(to_text(failed.error()), c.message);
    EXPECT_TRUE(live_groups().empty());
    EXPECT_FALSE(engine_->golive().studio_outputs_on.load());
    EXPECT_FALSE(engine_->studio_streaming().get());
    EXPECT_TRUE(host_->streams().empty()) << "no direct stream in place of the groups";
    // Hubs are created before the host is asked, so each failed opening has to end its own.
    EXPECT_FALSE(any_hub_live(engine_->golive()));
  }
}

TEST_F(StudioStreamGroups, AStatusOfNullReadsAsActive) {
  configure({rtmp("wide")});
  // A default json::Value is null. The opening step puts an object with "active" in its place, so
  // the caller still gets a status it can read.
  host_->status = json::Value();
  const auto started = start();
  ASSERT_TRUE(started);
  EXPECT_EQ(*started, (json::Value{{"active", true}}));
}

TEST_F(StudioStreamGroups, TheStopClosesEveryGroupAndEndsItsHub) {
  configure({rtmp("wide"), own_quality("own")});
  touch_golive_watch(engine_->golive());  // the session before
  ASSERT_TRUE(start());
  EXPECT_FALSE(current_session_cell(engine_->golive()).get()) << "a new session, a fresh cell";
  const std::string own = own_group();
  // The failing close must neither fail the stop nor keep the custom group from being closed.
  host_->close_errors["main"] = "The main encoder didn't stop.";
  engine_->golive().blocked_standbys.set({"someone"});

  const auto stopped = stop();
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(current_session_cell(engine_->golive()).get()) << "the session's waits end";
  auto closed = host_->closed();
  // Both lists are sorted because the plan picks the custom group's name, so its place before or
  // after "main" isn't known here.
  std::sort(closed.begin(), closed.end());
  auto expected = std::vector<std::string>{"main", own};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(closed, expected) << "a close that fails doesn't keep the others open";
  // The host's own stop is called once, besides the closing of the groups.
  EXPECT_EQ(host_->stops(), 1);
  EXPECT_TRUE(live_groups().empty());
  EXPECT_TRUE(engine_->golive().blocked_standbys.get().empty());
  EXPECT_FALSE(engine_->golive().studio_outputs_on.load());
  EXPECT_FALSE(any_hub_live(engine_->golive()));
  engine_->golive().hubs.read([&](const auto& hubs) {
    EXPECT_TRUE(hubs.contains("main")) << "the main hub stays registered, its stream ended";
    EXPECT_FALSE(hubs.contains(own)) << "a custom group's hub leaves";
    return 0;
  });
}

}  // namespace
}  // namespace corvalith::engine
