/*
 * Runs going live end to end against a fake YouTube whose answers come from a fake channel of
 * streams and broadcasts. A test fills the channel, runs prepare_ingest or a single broadcast
 * request, then checks the target or error returned, the writes sent in order and sometimes what
 * the channel holds afterwards. Counting writes shows that a repeated call reuses a key or
 * broadcast instead of making another. The Api, and with it the memo of what was just made, lives
 * for one test, so calls within a test share it and separate tests do not.
 */
#include "youtube/api/going_live.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "base/testing/run_task.hpp"
#include "base/time.hpp"
#include "youtube/api/broadcast_choice.hpp"
#include "youtube/connector/youtube_connector.hpp"
#include "youtube/testing/fake_live_channel.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using testing::FakeLiveChannel;
using testing::FakeReply;

class YoutubeGoLiveTest : public ::testing::Test {
 protected:
  YoutubeGoLiveTest() {
    // The handler asks channel_ at request time, so streams, broadcasts and failures added later
    // in a test still count.
    fake_.on_api([this](const auto& r) { return channel_.answer(r); });
  }
  // "METHOD path" of the writes sent, in order.
  std::vector<std::string> writes() {
    std::vector<std::string> out;
    for (const auto& r : fake_.requests()) {
      // Token requests are not GETs either, so they are left out by path. The 11 characters
      // dropped are "/youtube/v3", which turns "/youtube/v3/liveStreams" into "/liveStreams"; a
      // shorter path would make substr throw.
      if (r.method != "GET" && r.path() != "/token") out.push_back(r.method + " " + r.path().substr(11));
    }
    return out;
  }
  testing::FakeRequest last(std::string_view method) {
    const auto all = fake_.requests();
    // Searches from the newest request back. Without a match the test is marked as failed, but an
    // empty request is returned so that the caller can finish its checks.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (it->method == method) return *it;
    }
    ADD_FAILURE() << "no " << method;
    return {};
  }
  connector::Result<connector::IngestTarget> go_live() { return runner_.run(yt_.prepare_ingest()); }
  std::string refusal() {
    auto answer = go_live();
    // An unexpected success prints the target it got, and the empty string returned below then
    // fails the caller's text comparison too.
    EXPECT_FALSE(answer) << (answer ? answer->key + " " + answer->server : "");
    return answer ? std::string() : core::connector_error_text(answer.error());
  }

  testing::FakeYoutube fake_;
  FakeLiveChannel channel_;
  // Members are built in this order: api_ comes from fake_, and yt_ takes api_, so neither can
  // move up.
  std::shared_ptr<Api> api_ = fake_.api();
  YoutubeConnector yt_{api_, std::make_shared<LiveCell>()};
  base::testing::TaskRunner runner_;
};

TEST_F(YoutubeGoLiveTest, AnUpcomingBroadcastOnAFixedKeyMovesToTheOwnKeyAndStartsWithTheStream) {
  json::Value studio = FakeLiveChannel::stream("studio", "Default stream key", "1080p", "30fps");
  // Being the default stream doesn't save this key: its resolution and frame rate are fixed, which
  // makes it unusable for an upcoming broadcast.
  studio["snippet"]["isDefaultStream"] = true;
  channel_.add_stream(studio);
  channel_.add_broadcast(FakeLiveChannel::broadcast("b1", "ready", "studio", false));

  auto target = go_live();
  ASSERT_TRUE(target) << core::connector_error_text(target.error());
  // The order matters: the key must exist before it can be bound, and the auto start switch comes
  // last.
  EXPECT_EQ(writes(), (std::vector<std::string>{"POST /liveStreams", "POST /liveBroadcasts/bind", "PUT /liveBroadcasts"}));
  const auto own = channel_.streams().back();
  // The newest POST is the bind, as the one that made the key came before it.
  EXPECT_EQ(last("POST").query(), "id=b1&part=id&streamId=" + own["id"].get<std::string>());
  // The label is the key's title and its resolution joined by a middle dot, and the server
  // addresses carry no trailing slash.
  EXPECT_EQ(*target, (connector::IngestTarget{"rtmps://a.rtmps.youtube.com/live2", "key-" + own["id"].get<std::string>(),
                                              "rtmps://b.rtmps.youtube.com/live2?backup=1", "Corvalith \u00B7 variable"}));
  // The switch keeps the monitor settings and leaves the binding to YouTube.
  EXPECT_EQ(last("PUT").query(), "part=contentDetails");
  EXPECT_EQ(*json::parse_value(last("PUT").body),
            json::Value({{"id", "b1"},
                         {"contentDetails",
                          {{"enableAutoStart", true},
                           {"enableAutoStop", true},
                           {"monitorStream", {{"enableMonitorStream", true}, {"broadcastStreamDelayMs", 0}}}}}}));
  EXPECT_EQ(channel_.broadcasts()[0]["contentDetails"]["boundStreamId"], own["id"]);

  // Again: the own key is found by its title and the broadcast is already bound to it.
  ASSERT_TRUE(go_live());
  // Still the three writes of the first call, so the second one sent only reads.
  EXPECT_EQ(writes().size(), 3u);
}

TEST_F(YoutubeGoLiveTest, ASuitableBoundKeyIsKeptAndNothingIsSent) {
  // The spaces around the title are there to show that the label trims them. The key has a
  // variable resolution and auto start is already on, so there is nothing to change.
  channel_.add_stream(FakeLiveChannel::stream("s1", "  Studio  "));
  channel_.add_broadcast(FakeLiveChannel::broadcast("b1", "ready", "s1", true));
  auto target = go_live();
  ASSERT_TRUE(target);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(target->key, "key-s1");
  EXPECT_EQ(target->label, "Studio \u00B7 variable");

}

TEST_F(YoutubeGoLiveTest, ARefusedAutoStartSwitchDoesNotStopGoingLive) {
  channel_.add_stream(FakeLiveChannel::stream("s1", "Studio"));
  channel_.add_broadcast(FakeLiveChannel::broadcast("b1", "ready", "s1", false));
  // Only the switch is refused. The key was suitable from the start, so going live depends on
  // nothing this failure takes away.
  channel_.fail("PUT /liveBroadcasts", FakeReply::json(403, R"({"error":{"code":403,"message":"forbidden"}})"));
  base::testing::LogCapture log("corvalith_youtube::live");
  auto target = go_live();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->key, "key-s1");
  // The refused write is counted as well, because the list holds what was sent and not what
  // succeeded. It also shows that the switch isn't retried.
  EXPECT_EQ(writes(), std::vector<std::string>{"PUT /liveBroadcasts"});
  EXPECT_TRUE(log.contains("YouTube: couldn't set the broadcast to start with the stream err="));
}

TEST_F(YoutubeGoLiveTest, ALiveBroadcastKeepsItsKeyWhateverItIs) {
  channel_.add_stream(FakeLiveChannel::stream("other", "Main"));
  // This key would be unsuitable for an upcoming broadcast, and a variable one stands next to it.
  // The live state alone decides that "fixed" stays.
  channel_.add_stream(FakeLiveChannel::stream("fixed", "Main 1080p", "1080p"));
  channel_.add_broadcast(FakeLiveChannel::broadcast("b1", "live", "fixed"));
  base::testing::LogCapture log("corvalith_youtube::live");
  auto target = go_live();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->key, "key-fixed");
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(log.contains("YouTube: the broadcast is already live on its current key, keeping it"));
  EXPECT_FALSE(log.contains("key-fixed"));  // the label is logged, never the key
}

TEST_F(YoutubeGoLiveTest, TheLiveVerticalBroadcastIsNeverTheMainOne) {
  channel_.add_stream(FakeLiveChannel::stream("vert", "Corvalith vertical"));
  channel_.add_broadcast(FakeLiveChannel::broadcast("bv", "live", "vert"));
  // The only key is the vertical one, which is excluded, so the channel counts as having no key
  // for the main picture. The refusal comes before anything is created.
  EXPECT_EQ(refusal(), "YouTube refused: your channel has no stream key yet; turn on live streaming in YouTube Studio first");
  EXPECT_TRUE(writes().empty());
  // With a key of its own the main picture gets a broadcast of its own.
  channel_.add_stream(FakeLiveChannel::stream("main", "Main"));
  auto target = go_live();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->key, "key-main");
  // No key is made, since "Main" is suitable. A new broadcast is created and bound instead of the
  // vertical one being taken over.
  EXPECT_EQ(writes(), (std::vector<std::string>{"POST /liveBroadcasts", "POST /liveBroadcasts/bind"}));
  // Broadcast 0 is still the vertical one added above, and its binding must not have moved.
  EXPECT_EQ(channel_.broadcasts()[0]["contentDetails"]["boundStreamId"], "vert");
}

TEST_F(YoutubeGoLiveTest, ALiveBroadcastOnAnotherKeyIsRefused) {
  // Bound to a stream that isn't listed: it can't be the key the program streams to.
  channel_.add_stream(FakeLiveChannel::stream("main", "Main"));
  channel_.add_broadcast(FakeLiveChannel::broadcast("b1", "live", "gone"));
  // An upcoming broadcast in this state would be moved to another key; a live one is refused and
  // left as it is.
  EXPECT_EQ(refusal(), "YouTube refused: the live broadcast isn't bound to a usable RTMP stream");
  EXPECT_TRUE(writes().empty());
}

TEST_F(YoutubeGoLiveTest, ABroadcastMadeHereIsUsedAgainBeforeYoutubeListsIt) {
  // Things made by a POST stay out of the fake's listings from here on, so a second call can't
  // find them by listing.
  channel_.list_made(false);
  // A fixed 720p key is unusable, which forces the call to make a key as well as a broadcast.
  channel_.add_stream(FakeLiveChannel::stream("fixed", "Main", "720p"));
  auto first = go_live();
  ASSERT_TRUE(first);
  EXPECT_EQ(writes(), (std::vector<std::string>{"POST /liveStreams", "POST /liveBroadcasts", "POST /liveBroadcasts/bind"}));
  // The last request is the bind, so the one before it carries the body of the new broadcast.
  const json::Value made = *json::parse_value(fake_.requests()[fake_.requests().size() - 2].body);
  EXPECT_EQ(made["snippet"]["title"], "Live now");
  EXPECT_EQ(made["status"], json::Value({{"privacyStatus", "public"}, {"selfDeclaredMadeForKids", false}}));
  EXPECT_EQ(made["contentDetails"], json::Value({{"enableAutoStart", true},
                                                 {"enableAutoStop", true},
                                                 {"monitorStream", {{"enableMonitorStream", false}}}}));
  EXPECT_FALSE(made["snippet"].contains("description"));

  // Neither the key nor the broadcast is listed yet: both come from the memo.
  auto second = go_live();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(writes().size(), 3u);
  auto edits = runner_.run(broadcasts_to_edit(*api_));
  ASSERT_TRUE(edits);
  // The channel holds the new broadcast even though it doesn't list it, so its id can be compared
  // with the one from the memo.
  EXPECT_EQ(*edits, std::vector<std::string>{channel_.broadcasts().back()["id"].get<std::string>()});
  EXPECT_EQ(writes().size(), 3u);
}

// Both calls start with nothing made and nothing listed. One create and one bind in total means
// that the call coming second used the first one's broadcast.
TEST_F(YoutubeGoLiveTest, TwoCallsAtOnceMakeOneBroadcast) {
  channel_.list_made(false);
  channel_.add_stream(FakeLiveChannel::stream("s1", "Main"));
  std::vector<connector::Op<connector::IngestTarget>> calls;
  calls.push_back(yt_.prepare_ingest());
  calls.push_back(yt_.prepare_ingest());
  const auto answers = runner_.run_together(std::move(calls));
  ASSERT_TRUE(answers[0] && answers[1]);
  EXPECT_EQ(writes(), (std::vector<std::string>{"POST /liveBroadcasts", "POST /liveBroadcasts/bind"}));
}

// broadcasts_to_edit creates and binds a main broadcast when there is none, and answers with the
// main id first and the live vertical one after it. The second call must give the same pair
// without writing.
TEST_F(YoutubeGoLiveTest, EditsMakeOneLiveNowBroadcastAndNameTheVerticalOne) {
  channel_.list_made(false);
  channel_.add_stream(FakeLiveChannel::stream("s1", "Main"));
  channel_.add_stream(FakeLiveChannel::stream("vert", "Corvalith vertical"));
  channel_.add_broadcast(FakeLiveChannel::broadcast("bv", "live", "vert"));
  auto first = runner_.run(broadcasts_to_edit(*api_));
  ASSERT_TRUE(first);
  auto second = runner_.run(broadcasts_to_edit(*api_));
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
  ASSERT_EQ(first->size(), 2u);
  EXPECT_EQ((*first)[1], "bv");  // live on the vertical key, never the main pick
  EXPECT_EQ(writes(), (std::vector<std::string>{"POST /liveBroadcasts", "POST /liveBroadcasts/bind"}));
  EXPECT_EQ(last("POST").query(), "id=" + (*first)[0] + "&part=id&streamId=s1");

  FakeLiveChannel bare;
  fake_.on_api([&](const auto& r) { return bare.answer(r); });
  // Both steps are needed to see the empty channel: the memo would still supply the broadcast made
  // above, and a cached listing would still show the old streams.
  api_->main_memo = {};
  api_->cache_ttl_ms = 0;
  auto none = runner_.run(broadcasts_to_edit(*api_));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), YoutubeError(YoutubeError::Refused{std::string(kNoStreamKeyText)}));
}

TEST_F(YoutubeGoLiveTest, TheBroadcastRequestsCheckWhatTheySend) {
  // An empty broadcast or stream id is turned down before anything is sent, as the empty request
  // list below proves.
  ASSERT_FALSE(runner_.run(bind_broadcast(*api_, "b1", "")));
  ASSERT_FALSE(runner_.run(bind_broadcast(*api_, "", "s1")));
  EXPECT_TRUE(fake_.requests().empty());

  channel_.add_stream(FakeLiveChannel::stream("s1", "Main"));
  const std::string wide(120, 'x');
  std::string accents;
  // Each accented letter is two bytes in UTF-8, so this title has 100 characters in 200 bytes. It
  // must arrive whole, which a cut by bytes would not allow.
  for (int i = 0; i < 100; ++i) accents += "\u00E9";
  ASSERT_TRUE(runner_.run(create_broadcast(*api_, wide, "About", "s1", Privacy::Unlisted)));
  ASSERT_TRUE(runner_.run(create_broadcast(*api_, accents, std::nullopt, "s1", Privacy::Private)));
  const auto requests = fake_.requests();
  // Each create_broadcast sends a create and then a bind, so requests 0 and 2 are the two create
  // bodies.
  ASSERT_EQ(requests.size(), 4u);
  const json::Value cut = *json::parse_value(requests[0].body);
  EXPECT_EQ(cut["snippet"]["title"], std::string(100, 'x'));
  EXPECT_EQ(cut["snippet"]["description"], "About");
  EXPECT_EQ(cut["status"]["privacyStatus"], "unlisted");
  const std::string start = cut["snippet"]["scheduledStartTime"].get<std::string>();
  // A time such as "2025-03-09T18:30:00Z" has 20 characters; a fraction of a second would make it
  // longer.
  EXPECT_EQ(start.size(), 20u);  // whole seconds
  EXPECT_LE(std::abs(*parse_rfc3339_ms(start) - base::now_unix_ms()), 60'000);
  EXPECT_EQ((*json::parse_value(requests[2].body))["snippet"]["title"], accents);

  // The line break and double space in the message check that a run of whitespace is reduced to
  // one space in the error text.
  channel_.fail("POST /liveBroadcasts",
                FakeReply::json(403, R"({"error":{"code":403,"message":"quota\n  exceeded","errors":[{"reason":"forbidden"}]}})"));
  auto refused = runner_.run(create_broadcast(*api_, "t", std::nullopt, "s1", Privacy::Public));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), YoutubeError(YoutubeError::Refused{"couldn't create a live broadcast: quota exceeded"}));

  // A successful status isn't enough: without an id there is nothing to bind, so an empty one is
  // an error.
  channel_.fail("POST /liveBroadcasts", FakeReply::json(200, R"({"id":""})"));
  auto no_id = runner_.run(create_broadcast(*api_, "t", std::nullopt, "s1", Privacy::Public));
  EXPECT_EQ(no_id.error(), YoutubeError(YoutubeError::Unexpected{"YouTube created a broadcast without an id"}));
}

TEST_F(YoutubeGoLiveTest, TheAutoStartSwitchIsSentOnlyWhenItIsOff) {
  // Works on its own copy of the broadcast. A null value removes the member, any other value
  // replaces it.
  const auto with = [](json::Value b, const char* pointer_member, json::Value v) {
    if (v.is_null()) {
      b["contentDetails"].erase(pointer_member);
    } else {
      b["contentDetails"][pointer_member] = std::move(v);
    }
    return b;
  };
  const json::Value off = FakeLiveChannel::broadcast("b1", "ready", "s1", false);
  // Five cases without a write: the switch is on, absent, or a string instead of a boolean, and
  // the broadcast is complete or already starting. Only a real false on a broadcast still to come
  // is changed.
  const std::vector<json::Value> untouched = {
      with(off, "enableAutoStart", true), with(off, "enableAutoStart", {}), with(off, "enableAutoStart", "false"),
      FakeLiveChannel::broadcast("b1", "complete", "s1", false), FakeLiveChannel::broadcast("b1", "liveStarting", "s1", false)};
  for (const auto& b : untouched) ASSERT_TRUE(runner_.run(ensure_auto_start(*api_, b)));
  EXPECT_TRUE(fake_.requests().empty());

  // Added only now, after the check that nothing was sent, so that the fake has a broadcast to
  // update.
  channel_.add_broadcast(off);
  json::Value bare = off;
  // With no monitor settings to carry over, the update has to send its own, with the monitor
  // stream off. Settings that exist are kept, as the first test shows.
  bare["contentDetails"].erase("monitorStream");
  ASSERT_TRUE(runner_.run(ensure_auto_start(*api_, bare)));
  EXPECT_EQ((*json::parse_value(last("PUT").body))["contentDetails"],
            json::Value({{"enableAutoStart", true}, {"enableAutoStop", true}, {"monitorStream", {{"enableMonitorStream", false}}}}));
}

}  // namespace
}  // namespace corvalith::youtube
