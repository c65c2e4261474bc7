// The Studio's vertical stream following the main one without a go-live
// session: started into the local ingest under the main key and "v" while the
// main output streams cleanly and a vertical destination is enabled, stopped
// in every other case; what went wrong is the user's note. Then the stream
// start that brings it along.
#include "engine/studio_host/outputs/studio_vertical_stream.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_streaming.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;

// The tests expect this address back unchanged as the first half of each recorded stream start,
// main or vertical.
constexpr const char* kAddress = "rtmp://127.0.0.1:1935/live";

// Enabled unless told otherwise; the canvas and the enabled flag are what the tests vary.
DestinationConfig destination(std::string id, DestinationCanvas canvas, bool enabled = true) {
  // No stream key is stored for it: the plan has no encode group for it, so the
  // Studio streams directly.
  return {.id = std::move(id), .kind = golive::DestinationKind::Custom, .url = "rtmp://127.0.0.1:1/live",
          .enabled = enabled, .canvas = canvas};
}

// Each test starts with an ingest address and the main key "sk" in place, so the vertical key to
// expect is "sk" plus "v", "skv". The host is shared between the engine's slot and the fixture: a
// test scripts its answers through host_ and reads there what the engine asked for.
class StudioVerticalStream : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
    engine_->golive().ingest_address.set(kAddress);
    // A fatal check, so a key that couldn't be stored ends the test here instead of showing up
    // later as a wrong vertical key.
    ASSERT_TRUE(engine_->secrets().set(kIngestKeyEntry, "sk"));
  }
  // Builds the config from its defaults on every call, so nothing set by an earlier call is
  // carried over.
  void configure(std::vector<DestinationConfig> destinations, bool aitum_ok = false) {
    golive::GoLiveConfig config;
    config.destinations = std::move(destinations);
    config.aitum_ok = aitum_ok;
    set_golive_config(engine_->golive(), config);
  }
  std::optional<std::string> sync() { return run(sync_vertical_stream(*engine_)); }

  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
};

// Each row makes one call and expects either one start and no stop, or no start and one stop. No
// row expects a note, not even the one whose status can't be read: keeping the vertical stream off
// is no failure to tell the user about.
TEST_F(StudioVerticalStream, StartsOnlyWhileTheMainOutputStreamsCleanlyForAnEnabledVerticalDestination) {
  struct Case {
    const char* what;
    studio::HostResult<json::Value> status;
    std::vector<DestinationConfig> destinations;
    bool aitum_ok = false;
    // True expects exactly one start, false exactly one stop.
    bool starts;
  };
  const std::vector<DestinationConfig> vertical_on{destination("wide", DestinationCanvas::Main),
                                                   destination("tall", DestinationCanvas::Vertical)};
  // The first five rows keep the destinations and vary the status. The last three report an active
  // main output without an error and vary the destinations or the aitum_ok flag instead.
  const Case cases[] = {
      {"streaming, a vertical destination", json::Value{{"active", true}, {"error", nullptr}}, vertical_on, false, true},
      {"a status that isn't an object carries no error", json::Value("live"), vertical_on, false, true},
      {"an error that isn't null", json::Value{{"active", true}, {"error", "Couldn't reach 1.2.3.4."}}, vertical_on,
       false, false},
      {"no main output", json::Value(), vertical_on, false, false},
      {"the status can't be read", std::unexpected(std::string("The window closed.")), vertical_on, false, false},
      {"the vertical destination is off",
       json::Value{{"active", true}},
       {destination("wide", DestinationCanvas::Main), destination("tall", DestinationCanvas::Vertical, false)},
       false,
       false},
      {"only main destinations", json::Value{{"active", true}}, {destination("wide", DestinationCanvas::Main)}, false,
       false},
      {"OBS's plug-in sends the vertical picture", json::Value{{"active", true}}, vertical_on, true, false},
  };
  for (const auto& c : cases) {
    // A fresh host for each row, since the checks below count starts and stops from zero. It has
    // to be put into the engine's slot again, which would otherwise go on holding the former one.
    host_ = std::make_shared<testing::EncodeGroupHost>();
    set_studio_host(*engine_, host_);
    host_->status = c.status;
    // True in every row, also in "no main output", so the status is the only thing that differs
    // between the first five.
    host_->main_running = true;
    configure(c.destinations, c.aitum_ok);
    EXPECT_EQ(sync(), std::nullopt) << c.what;
    const auto starts = host_->vertical_starts();
    if (c.starts) {
      // Fatal, because the next check reads the first element.
      ASSERT_EQ(starts.size(), 1U) << c.what;
      EXPECT_EQ(starts[0], (std::pair<std::string, std::string>{kAddress, "skv"})) << "the main key and \"v\"";
      EXPECT_EQ(host_->vertical_stops(), 0) << c.what;
    } else {
      EXPECT_TRUE(starts.empty()) << c.what;
      EXPECT_EQ(host_->vertical_stops(), 1) << c.what << ": the stop is asked for also when nothing runs";
    }
  }
}

// One host lives through the whole test, so its counts add up from call to call and the order of
// the steps matters.
TEST_F(StudioVerticalStream, EveryCallAsksAgainAndTellsWhatDidntStart) {
  configure({destination("tall", DestinationCanvas::Vertical)});
  host_->main_running = true;
  EXPECT_EQ(sync(), std::nullopt);
  EXPECT_EQ(sync(), std::nullopt);
  EXPECT_EQ(host_->vertical_starts().size(), 2U) << "a start is asked for on every call while the main one streams";

  // An answer of false and an error lead to different notes: the first says there is no vertical
  // picture, the second that the stream didn't start. The error's own text isn't what the user
  // gets.
  host_->vertical_stream_answer = json::Value(false);
  EXPECT_EQ(sync(), std::string(kNoVerticalPicture));
  host_->vertical_stream_answer = std::unexpected(std::string("Corvalith's own engine couldn't start: no encoder"));
  EXPECT_EQ(sync(), std::string(kVerticalDidntStart));

  // No local ingest to stream into: the Studio isn't asked.
  engine_->golive().ingest_address.set(std::nullopt);
  EXPECT_EQ(sync(), std::string(kVerticalDidntStart));
  // Two plain starts, one answered with false and one that failed make 4; the call without an
  // ingest address added none.
  EXPECT_EQ(host_->vertical_starts().size(), 4U);

  // A stop the Studio refuses is only logged.
  host_->main_running = false;
  // With the main output off, the call takes the stop's way, where the Studio's refusal must not
  // turn into a note.
  host_->vertical_stop_error = "The window is busy.";
  EXPECT_EQ(sync(), std::nullopt);
  // The refused stop is counted too. That it is the first also shows that the call without an
  // ingest address asked for no stop.
  EXPECT_EQ(host_->vertical_stops(), 1);
}

// Goes through the command that starts the main stream instead of calling the sync itself. The
// sync's note comes back inside the answer as "also" and "also_detail", and "also" is left out
// when there is nothing to tell.
TEST_F(StudioVerticalStream, AStreamStartBringsTheVerticalStreamAlongAndTellsWhenThereIsNoPicture) {
  configure({destination("wide", DestinationCanvas::Main), destination("tall", DestinationCanvas::Vertical)});
  auto started = run(studio_set_streaming(*engine_, true));
  ASSERT_TRUE(started) << to_text(started.error());
  EXPECT_EQ((*started)["direct"], true);
  EXPECT_FALSE(started->contains("also"));
  // The whole lists are compared, so an extra start of either stream would fail the test as well
  // as a missing one.
  EXPECT_EQ(host_->streams(), (std::vector<std::pair<std::string, std::string>>{{kAddress, "sk"}}));
  EXPECT_EQ(host_->vertical_starts(), (std::vector<std::pair<std::string, std::string>>{{kAddress, "skv"}}));

  // A second start while the first runs asks again; without a vertical picture
  // the user hears of it where the start's notes go.
  host_->vertical_stream_answer = json::Value(false);
  auto again = run(studio_set_streaming(*engine_, true));
  // The start still succeeds: a missing vertical picture is told beside the main stream, not in
  // place of it.
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["also"], "Part of what goes with the stream didn't start");
  EXPECT_EQ((*again)["also_detail"], std::string(kNoVerticalPicture));
  ASSERT_TRUE(run(studio_set_streaming(*engine_, false)));
}

TEST_F(StudioVerticalStream, TheVerticalCanvasSwitchedOnOrOffBringsTheStreamInStep) {
  configure({destination("tall", DestinationCanvas::Vertical)});
  host_->main_running = true;
  // The command brings the sync along by itself. With the main output running, StartVertical adds
  // one start; with it off, StopVertical further down adds one stop.
  ASSERT_TRUE(run(run_studio_command(*engine_, studio::command::StartVertical{"Tall"})));
  EXPECT_EQ(host_->vertical_starts().size(), 1U);
  host_->main_running = false;
  ASSERT_TRUE(run(run_studio_command(*engine_, studio::command::StopVertical{})));
  EXPECT_EQ(host_->vertical_stops(), 1);
  ASSERT_TRUE(run(run_studio_command(*engine_, studio::command::ScenesState{})));
  EXPECT_EQ(host_->vertical_stops(), 1) << "other commands leave the outputs alone";

  // A session's loop looks after the Studio's outputs itself.
  host_->main_running = true;
  // A group in live_groups is what stands for a running session here. The same StartVertical that
  // added a start above now leaves the count at 1.
  engine_->golive().live_groups.set({{"main", golive::EncodeGroup{.name = "main"}}});
  ASSERT_TRUE(run(run_studio_command(*engine_, studio::command::StartVertical{"Tall"})));
  EXPECT_EQ(host_->vertical_starts().size(), 1U);
}

}  // namespace
}  // namespace corvalith::engine
