#include "engine/pipeline/moment_markers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/json/codec.hpp"
#include "engine/handoffs/handoffs.hpp"
#include "engine/handoffs/studio_tasks.hpp"
#include "engine/pipeline/pipeline_fixture.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::engine {
namespace {

using namespace pipeline_testing;

// What the pipeline hands the Studio tools, as one line per hand-over.
class HandedOver final : public StudioTasks {
 public:
  void lane_item_view(EngineRef, const StreamMoment& moment) override {
    note(
        fmt::format("lane {} {} {}", json::enum_name(moment.kind), moment.title, core::platform_name(moment.platform)));
    std::lock_guard lock(mutex_);
    if (moment.id.empty() || moment.event_id.empty() || moment.at_ms <= 0) unnamed_ = true;
  }
  async::Task<void> add_moment_marker(EngineRef, std::string title, core::MomentKind kind,
                                      core::Platform platform) override {
    note(fmt::format("marker {} {} {}", title, json::enum_name(kind), core::platform_name(platform)));
    co_return;
  }
  void brb_on_ads(EngineRef, std::uint32_t seconds) override { note(fmt::format("brb {}", seconds)); }
  void run_event_rule(EngineRef, std::size_t, core::EventRule) override {}
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool unnamed() const {
    std::lock_guard lock(mutex_);
    return unnamed_;
  }

 private:
  void note(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  bool unnamed_ = false;  // a lane item without its id, event or time
};

core::Event raid(std::uint32_t viewers, core::EventOrigin origin = core::EventOrigin::Live) {
  core::Event e;
  e.platform = core::Platform::Twitch;
  e.source_id = "raid-" + std::to_string(viewers);
  e.origin = origin;
  e.kind = core::EventKind::Raid{viewer("r1"), viewers};
  return e;
}

core::Event ad_break(std::string source, std::uint32_t seconds, core::EventOrigin origin = core::EventOrigin::Live) {
  core::Event e;
  e.platform = core::Platform::Twitch;
  e.source_id = std::move(source);
  e.origin = origin;
  e.kind = core::EventKind::AdBreak{seconds};
  return e;
}

TEST_F(Pipeline, BigMomentsAndLiveAdBreaksReachTheStudioTools) {
  auto tools = std::make_shared<HandedOver>();
  engine_->handoffs().put<StudioTasks>(tools);
  core::MomentsConfig moments;
  moments.raid_viewers = 10;
  engine_->studio().set_moments(moments);

  handled(raid(40));
  handled(raid(3));                                // below the raid size
  handled(raid(50, core::EventOrigin::Backfill));  // not live
  push(ad_break("ad-1", 3600));
  push(ad_break("ad-2", 5, core::EventOrigin::Replay));
  push(ad_break("ad-3", 5));
  moments.markers = false;
  engine_->studio().set_moments(moments);
  handled(raid(60));  // pinned in the lane all the same
  // A first chat is pinned, never marked; the chatter's next message is neither.
  for (const char* id : {"m-1", "m-2"}) {
    core::Event chat;
    chat.platform = core::Platform::Twitch;
    chat.source_id = id;
    chat.kind = core::EventKind::ChatMessage{viewer("c9"), core::Content{"hello", {}}};
    handled(chat);
  }
  handled(follow("after"));  // every event before it has been handled to its end

  const std::vector<std::string> want = {"lane raid Viewer r1 raided with 40 viewers twitch",
                                         "marker Viewer r1 raided with 40 viewers raid twitch",
                                         "brb 600",
                                         "brb 15",
                                         "lane raid Viewer r1 raided with 60 viewers twitch",
                                         "lane first_chatter Viewer c9 is chatting for the first time twitch"};
  EXPECT_EQ(tools->lines(), want);
  EXPECT_FALSE(tools->unnamed());
}

core::Event chat_line(int n) {
  core::Event chat;
  chat.platform = core::Platform::Twitch;
  chat.source_id = "line-" + std::to_string(n);
  chat.kind = core::EventKind::ChatMessage{viewer("talker"), core::Content{"gg", {}}};
  return chat;
}

// Chat at one message every five seconds for a minute, then a burst: the burst
// makes one chat-spike marker, only while a stream is on.
TEST_F(Pipeline, AChatBurstWhileStreamingMarksOneChatSpike) {
  auto tools = std::make_shared<HandedOver>();
  engine_->handoffs().put<StudioTasks>(tools);
  int n = 0;
  const auto minute_then_burst = [&] {
    for (int i = 0; i < 12; ++i) {
      handled(chat_line(n++));
      clock_->advance(5000);
    }
    for (int i = 0; i < 20; ++i) handled(chat_line(n++));
  };
  minute_then_burst();  // no stream on: not even counted
  const std::size_t quiet = tools->lines().size();

  engine_->settings().update([](SettingsState& s) { s.live[core::Platform::Twitch] = true; });
  clock_->advance(600'000);
  minute_then_burst();
  handled(follow("after"));

  const auto lines = tools->lines();
  ASSERT_EQ(lines.size(), quiet + 1) << "only the first chat is pinned, and one spike marked";
  // The 13th message of the burst's five seconds makes 18 in the last thirty,
  // three times the minute's rate of six.
  EXPECT_EQ(lines.back(), "marker Chat spike: 18 messages in 30 seconds chat_spike twitch");
}

}  // namespace
}  // namespace corvalith::engine
