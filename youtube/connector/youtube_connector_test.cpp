/*
 * Drives the YouTube connector and its helper readers against a fake YouTube server and checks
 * both the answers and the requests sent. The fixture wires the fake, its Api, a LiveCell and the
 * connector together; a test sets canned replies, runs an operation to its end, then reads back
 * the recorded requests. Setting live_ is what turns the chat operations on, so the order of
 * live_->set and the calls matters. Request counts add up over a whole test, which is how the
 * tests prove that a refusal or a cached answer cost no call.
 */
#include "youtube/connector/youtube_connector.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/run_task.hpp"
#include "youtube/api/channel_lookup.hpp"
#include "youtube/api/polls.hpp"
#include "youtube/api/video_snippet.hpp"
#include "youtube/api/viewer_count.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using testing::FakeReply;
using testing::FakeRequest;

// Replies are chosen by method and path without the query, so a test that cares about the query
// must check the target of the recorded request.
class YoutubeConnectorTest : public ::testing::Test {
 protected:
  YoutubeConnectorTest() {
    // The handler and the test both touch replies_, hence the lock here and in reply(). A request
    // without a canned reply gets 200 with an empty object, so a test sets up just the answers it
    // depends on.
    fake_.on_api([this](const FakeRequest& r) {
      std::lock_guard lock(mutex_);
      const std::string key = r.method + " " + r.path();
      // The first match wins, and reply() inserts at the front, so the latest reply for a key
      // hides the earlier ones without removing them.
      for (const auto& [k, reply] : replies_) {
        if (k == key) return reply;
      }
      return FakeReply::json(200, "{}");
    });
  }
  void reply(std::string key, FakeReply r) {
    std::lock_guard lock(mutex_);
    replies_.insert(replies_.begin(), {std::move(key), std::move(r)});
  }
  std::vector<FakeRequest> api_requests() {
    std::vector<FakeRequest> out;
    // Token requests are left out, so the counts in the tests cover API calls alone and don't
    // depend on when a token is fetched.
    for (auto& r : fake_.requests()) {
      if (r.path() != "/token") out.push_back(std::move(r));
    }
    return out;
  }
  // Dereferences the parse result unchecked: use it on requests that carry a JSON body.
  static json::Value body_of(const FakeRequest& r) { return *json::parse_value(r.body); }
  // A failed operation yields a default T, so the comparison in the test fails instead of an empty
  // result being dereferenced. Operations without a value can't go through here and use
  // runner_.run directly.
  template <class T>
  T run(connector::Op<T> op) {
    auto result = runner_.run(std::move(op));
    return result ? std::move(*result) : T{};
  }
  // The mirror of run(): success is the test failure here, and a default error is returned so that
  // the test can go on.
  template <class T>
  core::ConnectorError fails(connector::Op<T> op) {
    auto result = runner_.run(std::move(op));
    EXPECT_FALSE(result);
    return result ? core::ConnectorError{} : result.error();
  }

  // The order of these members matters: api_ is made from fake_, and yt_ takes api_ and live_, so
  // each must be declared after what it uses.
  testing::FakeYoutube fake_;
  std::shared_ptr<Api> api_ = fake_.api();
  std::shared_ptr<LiveCell> live_ = std::make_shared<LiveCell>();
  YoutubeConnector yt_{api_, live_};
  base::testing::TaskRunner runner_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, FakeReply>> replies_;
};

// Sending and banning need the id of the followed chat and are refused without it; deleting needs
// just the message id.
TEST_F(YoutubeConnectorTest, ChatNeedsTheFollowedLiveChat) {
  const auto not_live = fails(yt_.send_chat("hi", std::nullopt));
  EXPECT_EQ(core::connector_error_text(not_live), "YouTube refused: you aren't live on YouTube right now");
  (void)fails(yt_.ban_user("UC1", std::nullopt));
  // Both refusals came before any request was made.
  EXPECT_TRUE(api_requests().empty());
  ASSERT_TRUE(runner_.run(yt_.delete_message("m-1")));  // works while not live

  live_->set("chat-1");
  ASSERT_TRUE(runner_.run(yt_.send_chat("  hello ", std::string("m-0"))));
  const auto sent = api_requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method + " " + sent[0].target, "DELETE /youtube/v3/liveChat/messages?id=m-1");
  EXPECT_EQ(sent[1].target, "/youtube/v3/liveChat/messages?part=snippet");
  // The text goes out with its spaces untouched, and the whole-body comparison shows that the
  // reply target m-0 isn't sent.
  EXPECT_EQ(body_of(sent[1]), json::Value({{"snippet",
                                            {{"liveChatId", "chat-1"},
                                             {"type", "textMessageEvent"},
                                             {"textMessageDetails", {{"messageText", "  hello "}}}}}}));
}

// Lifting a ban needs the id YouTube gave when it was made, so the connector remembers it per
// user. A user banned elsewhere has no such id and gets NotSupported.
TEST_F(YoutubeConnectorTest, OnlyBansMadeHereCanBeLifted) {
  live_->set("chat-1");
  reply("POST /youtube/v3/liveChat/bans", FakeReply::json(200, R"({"id":"ban-timeout"})"));
  ASSERT_TRUE(runner_.run(yt_.timeout_user("UC1", 0, std::string("spam"))));
  // Durations are clamped at both ends: 0 seconds becomes 1, and 2'000'000 becomes 1'209'600,
  // which is 14 days of 86'400 seconds.
  ASSERT_TRUE(runner_.run(yt_.timeout_user("UC2", 2'000'000, std::nullopt)));
  // UC1 now gets a second ban id, which must replace the one from the timeout; the DELETE below
  // has to name ban-permanent.
  reply("POST /youtube/v3/liveChat/bans", FakeReply::json(200, R"({"id":"ban-permanent"})"));
  ASSERT_TRUE(runner_.run(yt_.ban_user("UC1", std::nullopt)));
  auto sent = api_requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(body_of(sent[0])["snippet"]["banDurationSeconds"], 1);
  EXPECT_EQ(body_of(sent[0])["snippet"]["type"], "temporary");
  EXPECT_EQ(body_of(sent[1])["snippet"]["banDurationSeconds"], 1'209'600);
  EXPECT_EQ(body_of(sent[2])["snippet"], json::Value({{"liveChatId", "chat-1"},
                                                      {"type", "permanent"},
                                                      {"bannedUserDetails", {{"channelId", "UC1"}}}}));

  reply("DELETE /youtube/v3/liveChat/bans", FakeReply::json(500, "{}"));
  (void)fails(yt_.unban_user("UC1"));  // the remembered id is spent even so
  const auto again = fails(yt_.unban_user("UC1"));
  EXPECT_TRUE(std::holds_alternative<core::ConnectorError::NotSupported>(again));
  (void)fails(yt_.unban_user("UC-elsewhere"));
  sent = api_requests();
  // Three bans and one DELETE: the second unban of UC1 and the one for UC-elsewhere were answered
  // without a request.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[3].target, "/youtube/v3/liveChat/bans?id=ban-permanent");
  EXPECT_TRUE(std::holds_alternative<core::ConnectorError::NotSupported>(fails(yt_.set_chat_modes({}))));
}

TEST_F(YoutubeConnectorTest, ImmediateAnswersAndTheCategoryTable) {
  EXPECT_EQ(yt_.platform(), core::Platform::Youtube);
  EXPECT_EQ(yt_.mod_capabilities(), (core::ModCapabilities{core::Platform::Youtube, {}, true, true, true}));
  EXPECT_EQ(yt_.fmt().find("access-1"), std::string::npos);
  EXPECT_NE(yt_.fmt().find("/youtube/v3"), std::string::npos);
  // Duplicates collapse in the set while spaces are kept as given, and each call replaces the
  // whole list, so an empty one clears it.
  yt_.set_name_list({"key", "key", " spaced "});
  EXPECT_EQ(api_->copy_reserved_names(), (std::set<std::string>{"key", " spaced "}));
  yt_.set_name_list({});
  EXPECT_TRUE(api_->copy_reserved_names().empty());

  const auto names = [](const std::vector<connector::CategoryMatch>& found) {
    std::vector<std::string> out;
    for (const auto& c : found) out.push_back(c.name);
    return out;
  };
  // A query of spaces is trimmed to an empty one, which matches the whole table.
  EXPECT_EQ(run(yt_.search_categories("  ")).size(), 9u);
  EXPECT_EQ(names(run(yt_.search_categories(" MUSIC "))), std::vector<std::string>{"Music"});
  EXPECT_EQ(names(run(yt_.search_categories("&"))),
            (std::vector<std::string>{"People & Blogs", "Howto & Style", "Science & Technology"}));
  // Names are searched, ids aren't: 20 is an id the connector sends as categoryId in the chapters
  // test, yet it finds nothing here.
  EXPECT_TRUE(run(yt_.search_categories("20")).empty());
  EXPECT_TRUE(api_requests().empty());
}

// Two requests make up a count: one lists the active broadcasts, one reads their videos. The list
// is cached, so a repeated count costs the second request alone.
TEST_F(YoutubeConnectorTest, ViewersComeFromTheActiveBroadcastsAndSpareTheQuota) {
  // The ids are trimmed and then made unique, so v1 and " v1" become one and the videos request
  // asks for v1,v2.
  reply("GET /youtube/v3/liveBroadcasts", FakeReply::json(200, R"({"items":[{"id":"v1"},{"id":" v1"},{"id":"v2"}]})"));
  reply("GET /youtube/v3/videos", FakeReply::json(200, R"({"items":[
      {"liveStreamingDetails":{"concurrentViewers":"+42"}},
      {"liveStreamingDetails":{"concurrentViewers":7,"actualEndTime":"2026-01-01T00:00:00Z"}},
      {"liveStreamingDetails":{"concurrentViewers":"-3"}},
      {"liveStreamingDetails":{"concurrentViewers":0}}]})"));
  // Just the first item adds to the sum: +42 reads as 42, the 7 belongs to a broadcast that has
  // ended, -3 is no valid count and 0 adds nothing.
  EXPECT_EQ(run(yt_.viewer_count()), std::optional<std::uint64_t>(42));
  EXPECT_EQ(run(yt_.viewer_count()), std::optional<std::uint64_t>(42));  // the cached list: no listing
  auto sent = api_requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].target, "/youtube/v3/videos?part=liveStreamingDetails&id=v1%2Cv2");
  EXPECT_EQ(sent[2].path(), "/youtube/v3/videos");

  // A quota error on one endpoint pauses the others too: viewer_count is then refused as
  // RateLimited without asking. The paid total isn't offered at all, so it stays NotSupported even
  // during the pause.
  reply("GET /youtube/v3/channels", FakeReply::json(403, R"({"error":{"errors":[{"reason":"quotaExceeded"}]}})"));
  EXPECT_TRUE(std::holds_alternative<core::ConnectorError::RateLimited>(fails(yt_.channel_totals(connector::TotalKind::Followers))));
  EXPECT_TRUE(std::holds_alternative<core::ConnectorError::RateLimited>(fails(yt_.viewer_count())));
  const auto paid = fails(yt_.channel_totals(connector::TotalKind::Paid));
  EXPECT_TRUE(std::holds_alternative<core::ConnectorError::NotSupported>(paid));
  EXPECT_EQ(api_requests().size(), 4u);  // nothing more asked during the pause
}

// YouTube sends counts as JSON numbers or as strings, so both forms must give the same result.
TEST(YoutubeTotals, SubscriberCountsReadAsNumbersOrTexts) {
  const auto total = [](std::string_view text) { return read_subscriber_total(*json::parse_value(text)); };
  // Counts from 1000 up are marked as rounded, since YouTube shortens public subscriber totals to
  // three significant digits; 999 is still exact.
  EXPECT_EQ(total(R"({"subscriberCount":"999"})")->rounded, false);
  EXPECT_EQ(total(R"({"subscriberCount":1000})")->rounded, true);
  EXPECT_EQ(total(R"({"subscriberCount":" +1000 "})")->number, 1000u);
  // A hidden count gives no total even when a number comes with it.
  EXPECT_FALSE(total(R"({"subscriberCount":"1000","hiddenSubscriberCount":true})"));
  EXPECT_FALSE(total(R"({"subscriberCount":"12.5"})"));
  // The sum stops at the largest value; plain unsigned addition would wrap round to 4.
  const auto sum = read_concurrent_viewers(*json::parse_value(
      R"({"items":[{"liveStreamingDetails":{"concurrentViewers":18446744073709551615}},{"liveStreamingDetails":{"concurrentViewers":"5"}}]})"));
  EXPECT_EQ(sum, (ViewerSum{true, UINT64_MAX}));
}

// The snippet has no title, so the name falls back to YouTube; the handle is trimmed and an empty
// picture address stays empty.
TEST_F(YoutubeConnectorTest, TheChannelLookupReadsTheFirstItem) {
  reply("GET /youtube/v3/channels", FakeReply::json(200, R"({"items":[{"id":"UC1","snippet":{
      "customUrl":"  @me  ","thumbnails":{"default":{"url":""}}}}]})"));
  auto found = runner_.run(lookup_youtube_channel(api_));
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (ChannelInfo{"UC1", "YouTube", "@me", ""}));
  EXPECT_EQ(api_requests()[0].target, "/youtube/v3/channels?part=snippet&mine=true");
  // An empty list arrives with status 200, yet it must turn into an error with a text for the
  // user.
  reply("GET /youtube/v3/channels", FakeReply::json(200, R"({"items":[]})"));
  auto none = runner_.run(lookup_youtube_channel(api_));
  ASSERT_FALSE(none);
  EXPECT_EQ(to_text(none.error()), "This Google account has no YouTube channel.");
}

TEST(YoutubeChapters, TheChapterBlockIsReplacedAndStandsLast) {
  // A block is a line that is exactly the heading, followed by lines that start with a time such
  // as 0:00 or 1:02:03. The first line that doesn't, like "b4:00 x" or one with a leading space,
  // ends the block and is kept. A heading inside a sentence or without times isn't a block, so it
  // stays and a new block is added after it.
  const std::vector<std::tuple<std::string, std::string>> cases = {
      {"", "Chapters:\n0:00 Go"},
      {"Intro\nChapters:\n0:00 Start\n5:00 End\nThanks", "Intro\n\nThanks\n\nChapters:\n0:00 Go"},
      {"Chapters:\n0:00 A\n12:30 B\n1:02:03 C\nb4:00 x", "b4:00 x\n\nChapters:\n0:00 Go"},
      {"Chapters:\n0:00 A\n 1:00 B", "1:00 B\n\nChapters:\n0:00 Go"},
      {"See Chapters:\n0:00 A", "See Chapters:\n0:00 A\n\nChapters:\n0:00 Go"},
      {"Chapters:\nnone yet", "Chapters:\nnone yet\n\nChapters:\n0:00 Go"},
  };
  for (const auto& [before, after] : cases) EXPECT_EQ(chapters_into_description(before, "0:00 Go \n"), after) << before;
}

// An update overwrites the snippet, so the connector reads it first and sends the title and tags
// back with the new description; leaving them out would lose them.
TEST_F(YoutubeConnectorTest, ChaptersAreWrittenIntoTheWholeSnippet) {
  reply("GET /youtube/v3/videos", FakeReply::json(200, R"({"items":[{"snippet":{"title":"Stream","description":"Hi",
      "channelId":"UC1","thumbnails":{},"tags":["a"]}}]})"));
  ASSERT_TRUE(runner_.run(yt_.add_chapters("v1", "0:00 Start")));
  auto sent = api_requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, "/youtube/v3/videos?part=snippet&id=v1");
  EXPECT_EQ(sent[1].method + " " + sent[1].target, "PUT /youtube/v3/videos?part=snippet");
  // channelId and thumbnails are dropped from the body, and the missing category is filled with
  // 20.
  EXPECT_EQ(body_of(sent[1]), json::Value({{"id", "v1"},
                                           {"snippet",
                                            {{"title", "Stream"},
                                             {"description", "Hi\n\nChapters:\n0:00 Start"},
                                             {"tags", {"a"}},
                                             {"categoryId", "20"}}}}));

  // The block adds 22 characters: two line breaks, the 9 of the heading, one more break and the 10
  // of the chapter. 4980 + 22 = 5002, just over the limit.
  reply("GET /youtube/v3/videos", FakeReply::json(200, R"({"items":[{"snippet":{"description":")" +
                                                           std::string(4980, 'x') + R"("}}]})"));
  EXPECT_EQ(core::connector_error_text(fails(yt_.add_chapters("v1", "0:00 Start"))),
            "YouTube refused: the description would pass YouTube's 5000 characters with the chapters");
  reply("GET /youtube/v3/videos", FakeReply::json(200, R"({"items":[]})"));
  EXPECT_EQ(core::connector_error_text(fails(yt_.add_chapters("v1", "0:00 Start"))),
            "YouTube refused: the stream's video wasn't found");
  // Each refusal cost its read but no write: two requests from before plus two GETs.
  EXPECT_EQ(api_requests().size(), 4u);
}

// The limits of a poll are checked before the live chat is, and both before a request goes out.
TEST_F(YoutubeConnectorTest, PollsArePostedInTheLiveChatAndClosedOnce) {
  const auto capability = run(yt_.poll_capability());
  EXPECT_EQ(capability->mode, connector::PollMode::ChatFallback);
  EXPECT_EQ(capability->reason, "not_live");
  const std::string question(100, 'q');
  // The é takes two bytes, so this option has 36 bytes; it passes just because the limit counts
  // characters.
  const std::string option = "é" + std::string(34, 'o');  // 35 characters
  EXPECT_EQ(core::connector_error_text(fails(yt_.start_poll({question + "?", {"a", "b"}, std::nullopt}))),
            "YouTube refused: Question exceeds YouTube 100 character limit.");
  EXPECT_EQ(core::connector_error_text(fails(yt_.start_poll({"q", {"a"}, std::nullopt}))),
            "YouTube refused: YouTube polls allow 2 to 4 answers of at most 35 characters.");
  (void)fails(yt_.start_poll({question, {option, "b"}, std::nullopt}));  // fits, but not live
  EXPECT_TRUE(api_requests().empty());

  live_->set("chat-1");
  EXPECT_EQ(run(yt_.poll_capability())->mode, connector::PollMode::Native);
  reply("POST /youtube/v3/liveChat/messages", FakeReply::json(200, R"({"id":" P1 "})"));
  // The answer holds nothing but an id, which is trimmed; the tallies start at zero, one for each
  // of the three options.
  EXPECT_EQ(run(yt_.start_poll({question, {option, "b", "c"}, 60})), (connector::NativePollState{"P1", {0, 0, 0}, false}));
  auto sent = api_requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(body_of(sent[0])["snippet"]["pollDetails"]["metadata"]["options"][0], json::Value({{"optionText", option}}));
  EXPECT_EQ(body_of(sent[0])["snippet"]["type"], "pollEvent");

  // The stream counted votes; the transition answer carries none.
  (void)api_->store_poll({"P1", {3, 1, 0}, false});
  reply("POST /youtube/v3/liveChat/messages/transition", FakeReply::json(200, R"({"id":"P1"})"));
  // The votes come from the stored snapshot: closing must not reset them to zero just because the
  // answer has none.
  EXPECT_EQ(run(yt_.end_poll("P1")), std::optional(connector::NativePollState{"P1", {3, 1, 0}, true}));
  EXPECT_EQ(api_requests().back().target, "/youtube/v3/liveChat/messages/transition?id=P1&status=closed&part=snippet");
  // YouTube refuses to close it again: the known end stands.
  reply("POST /youtube/v3/liveChat/messages/transition", FakeReply::json(400, R"({"error":{"message":"closed"}})"));
  EXPECT_EQ(run(yt_.end_poll("P1")), std::optional(connector::NativePollState{"P1", {3, 1, 0}, true}));
  EXPECT_EQ(run(yt_.poll_status("P1")), std::optional(connector::NativePollState{"P1", {3, 1, 0}, true}));
  EXPECT_FALSE(run(yt_.poll_status("P2")));
  // The status is compared in any case, and a negative tally counts as 0.
  const auto closed = poll_snapshot_from_message(
      *json::parse_value(R"({"id":"P3","snippet":{"pollDetails":{"status":"Closed","metadata":{"options":[{"tally":"+4"},{"tally":-1}]}}}})"),
      0, false);
  EXPECT_EQ(*closed, (PollSnapshot{"P3", {4, 0}, true}));
}

}  // namespace
}  // namespace corvalith::youtube
