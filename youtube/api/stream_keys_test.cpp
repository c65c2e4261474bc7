/*
 * Checks how stream keys are read, judged and chosen. The first tests pass hand-made JSON, or
 * streams from FakeLiveChannel, straight to the functions that need no network. The fixture tests
 * run the coroutines against a fake YouTube whose API handler passes requests to a fake channel,
 * and then read the recorded requests to prove what was sent and what wasn't. A test that needs
 * one fixed answer replaces that handler with its own.
 */
#include "youtube/api/stream_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/run_task.hpp"
#include "youtube/testing/fake_live_channel.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using testing::FakeLiveChannel;

// Gives the items the shape of a liveStreams list answer, which is what the functions taking a
// `list` search.
json::Value listed(std::vector<json::Value> items) {
  json::Value list = json::Value::object();
  list["items"] = json::Value(std::move(items));
  return list;
}

// Carries only what parse_ingest needs: no title, resolution or frame rate, so a failing case can
// only come from the type or the ingest info.
json::Value with_ingest(json::Value info) {
  json::Value s = {{"id", "s"}, {"cdn", {{"ingestionType", "rtmp"}, {"ingestionInfo", std::move(info)}}}};
  return s;
}

TEST(YoutubeStreamKeys, TheIngestPrefersRtmpsWithABackupOfTheSameScheme) {
  using Target = connector::IngestTarget;
  // A `want` of nullopt means that no target can be read at all, while a Target whose backup is
  // nullopt is still a usable one.
  struct Case {
    std::string what;
    json::Value info;
    std::optional<Target> want;
  };
  const std::vector<Case> cases = {
      {"rtmps with its backup, slashes dropped",
       {{"streamName", " abcd-1234 "},
        {"ingestionAddress", "rtmp://a.rtmp.youtube.com/live2"},
        {"backupIngestionAddress", "rtmp://b.rtmp.youtube.com/live2?backup=1"},
        {"rtmpsIngestionAddress", " rtmps://a.rtmps.youtube.com/live2// "},
        {"rtmpsBackupIngestionAddress", "rtmps://b.rtmps.youtube.com/live2?backup=1/"}},
       Target{"rtmps://a.rtmps.youtube.com/live2", "abcd-1234", "rtmps://b.rtmps.youtube.com/live2?backup=1", {}}},
      {"rtmp with its backup",
       {{"streamName", "k"},
        {"ingestionAddress", "rtmp://a.rtmp.youtube.com/live2"},
        {"backupIngestionAddress", "rtmp://b.rtmp.youtube.com/live2?backup=1"}},
       Target{"rtmp://a.rtmp.youtube.com/live2", "k", "rtmp://b.rtmp.youtube.com/live2?backup=1", {}}},
      {"a backup of the other scheme is dropped",
       {{"streamName", "k"},
        {"ingestionAddress", "rtmp://a.rtmp.youtube.com/live2"},
        {"backupIngestionAddress", "rtmps://b.rtmps.youtube.com/live2"}},
       Target{"rtmp://a.rtmp.youtube.com/live2", "k", std::nullopt, {}}},
      {"an rtmps ingestionAddress", {{"streamName", "k"}, {"ingestionAddress", "rtmps://x/live2"}},
       Target{"rtmps://x/live2", "k", std::nullopt, {}}},
      {"an address of another scheme", {{"streamName", "k"}, {"ingestionAddress", "srt://x:9000"}}, std::nullopt},
      {"prefixes are case-sensitive", {{"streamName", "k"}, {"ingestionAddress", "RTMP://x/live2"}}, std::nullopt},
      {"a key of spaces", {{"streamName", "   "}, {"ingestionAddress", "rtmp://x/live2"}}, std::nullopt},
      {"a key of another type", {{"streamName", 12}, {"ingestionAddress", "rtmp://x/live2"}}, std::nullopt},
  };
  // All cases share this one expectation, so `what` is the only thing that tells which of them
  // failed.
  for (const auto& c : cases) EXPECT_EQ(parse_ingest(with_ingest(c.info)), c.want) << c.what;

  json::Value hls = with_ingest({{"streamName", "k"}, {"ingestionAddress", "rtmp://x/live2"}});
  hls["cdn"]["ingestionType"] = "hls";
  EXPECT_FALSE(parse_ingest(hls));
  json::Value untyped = with_ingest({{"streamName", "k"}, {"ingestionAddress", "rtmp://x/live2"}});
  untyped["cdn"]["ingestionType"] = 1;  // counts as RTMP
  EXPECT_TRUE(parse_ingest(untyped));
}

TEST(YoutubeStreamKeys, OnlyVariableRtmpKeysWithAReadableIngestAreUsable) {
  // Changes one member of a stream that is otherwise usable, so each result below hangs on that
  // member. A null value removes the member instead of storing a null.
  const auto changed = [](const char* member, json::Value value) {
    json::Value s = FakeLiveChannel::stream("s", "Main");
    if (value.is_null()) {
      s["cdn"].erase(member);
    } else {
      s["cdn"][member] = std::move(value);
    }
    return stream_unusable(s);
  };
  EXPECT_FALSE(changed("resolution", "variable"));
  EXPECT_TRUE(changed("resolution", "1080p"));
  EXPECT_TRUE(changed("frameRate", "60fps"));
  // The word is compared by exact case, so "Variable" counts as a fixed frame rate.
  EXPECT_TRUE(changed("frameRate", "Variable"));
  EXPECT_TRUE(changed("ingestionType", "dash"));
  EXPECT_FALSE(changed("resolution", {}));  // absent passes
  EXPECT_FALSE(changed("frameRate", 30));   // another type passes
  // Absence is forgiven for the resolution but not here: without ingest info there is no address
  // or key to read.
  EXPECT_TRUE(changed("ingestionInfo", {}));
}

TEST(YoutubeStreamKeys, VerticalKeysGoByWordsOrByTheReservedNames) {
  // Title and description are set separately because a word in either one marks the stream as
  // vertical.
  const auto stream = [](std::string title, std::string description = "") {
    json::Value s = FakeLiveChannel::stream("s", std::move(title));
    s["snippet"]["description"] = std::move(description);
    return s;
  };
  EXPECT_TRUE(is_vertical_stream(stream("My SHORTS"), {}));
  EXPECT_TRUE(is_vertical_stream(stream("Phone", "sent at 9:16"), {}));
  // Words are found whatever their case, and a letter outside ASCII in the same title doesn't get
  // in the way.
  EXPECT_TRUE(is_vertical_stream(stream("PORTRAIT \u00C9"), {}));
  EXPECT_FALSE(is_vertical_stream(stream("Main", "1080p"), {}));
  // The names hold stream keys, not ids: the fake gives the stream with id "s" the key "key-s".
  EXPECT_TRUE(is_vertical_stream(stream("Main"), {"key-s"}));
  EXPECT_FALSE(is_vertical_stream(stream("Main"), {"key-other"}));

  // The label trims the title, puts "Default key" in place of an empty one, and shows a missing
  // resolution as "variable".
  EXPECT_EQ(stream_label(stream("  Studio  ")), "Studio \u00B7 variable");
  json::Value bare = {{"snippet", {{"title", ""}}}};
  EXPECT_EQ(stream_label(bare), "Default key \u00B7 variable");
  json::Value fixed = FakeLiveChannel::stream("s", "Main", " 1080p ");
  // The resolution is shown untrimmed, so its own leading space follows the separator's and two
  // spaces stand in a row.
  EXPECT_EQ(stream_label(fixed), "Main \u00B7  1080p ");

  const json::Value list = listed({FakeLiveChannel::stream("a", "Main"), FakeLiveChannel::stream("b", "Main", "720p")});
  EXPECT_FALSE(stream_unsuitable(list, "a", {}));
  EXPECT_TRUE(stream_unsuitable(list, "b", {}));
  // The same stream "a" that suited above stops suiting once its key is among the reserved names.
  EXPECT_TRUE(stream_unsuitable(list, "a", {"key-a"}));
  // An id that isn't listed counts as unsuitable, so a choice whose stream has since been deleted
  // gives way to the own key.
  EXPECT_TRUE(stream_unsuitable(list, "gone", {}));
}

TEST(YoutubeStreamKeys, TheVerticalKeyIsTheExactTitleOnAUsableStream) {
  // None of the three qualifies: the first differs in case, the second has a trailing space, and
  // the third has the exact title but a fixed resolution.
  EXPECT_FALSE(find_vertical_key(listed({FakeLiveChannel::stream("a", "corvalith vertical"),
                                          FakeLiveChannel::stream("b", "Corvalith vertical "),
                                          FakeLiveChannel::stream("c", "Corvalith vertical", "1080p")})));
  // A fixed stream of the right title doesn't end the search, which goes on to "d".
  const auto found = find_vertical_key(
      listed({FakeLiveChannel::stream("c", "Corvalith vertical", "1080p"), FakeLiveChannel::stream("d", "Corvalith vertical")}));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, "d");
  EXPECT_EQ(found->target.key, "key-d");
}

// `api_` is made from `fake_`, so `fake_` has to be declared before it. The handler reads
// `channel_` at each request, so streams added in the middle of a test show up in later answers.
class YoutubeOwnKeyTest : public ::testing::Test {
 protected:
  YoutubeOwnKeyTest() {
    fake_.on_api([this](const auto& r) { return channel_.answer(r); });
  }
  std::vector<testing::FakeRequest> sent() { return fake_.requests(); }
  std::expected<ChosenKey, YoutubeError> ensure(std::string id, json::Value list) {
    return runner_.run(ensure_own_key(*api_, std::move(id), std::move(list)));
  }

  testing::FakeYoutube fake_;
  FakeLiveChannel channel_;
  std::shared_ptr<Api> api_ = fake_.api();
  base::testing::TaskRunner runner_;
};

TEST_F(YoutubeOwnKeyTest, ASuitableKeyStaysAndAnUnsuitableOneGivesWayToTheOwnKey) {
  const json::Value good = listed({FakeLiveChannel::stream("s1", "Main")});
  auto kept = ensure("s1", good);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->stream_id, "s1");
  EXPECT_FALSE(kept->own_key);
  // With a suitable pick the list comes back as it was given, and nothing is asked of YouTube.
  EXPECT_EQ(kept->list, good);
  EXPECT_TRUE(sent().empty());

  // Two "Corvalith" keys, the first of a fixed resolution: the second is reused.
  const json::Value two = listed({FakeLiveChannel::stream("fixed", "Main", "1080p"),
                                  FakeLiveChannel::stream("own-fixed", "Corvalith", "1080p"),
                                  FakeLiveChannel::stream("own", "Corvalith")});
  auto reused = ensure("fixed", two);
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused->stream_id, "own");
  EXPECT_TRUE(reused->own_key);
  EXPECT_TRUE(sent().empty());

  // "corvalith" and " Corvalith" aren't the own key: one is made.
  const json::Value near = listed({FakeLiveChannel::stream("fixed", "Main", "1080p"),
                                   FakeLiveChannel::stream("x", "corvalith"), FakeLiveChannel::stream("y", " Corvalith")});
  auto made = ensure("fixed", near);
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->own_key);
  // Three streams were given and the made one is appended, so the list has 3 + 1 = 4 items and the
  // new one sits at index 3.
  EXPECT_EQ(made->list["items"].size(), 4u);
  EXPECT_EQ(made->list["items"][3]["id"], made->stream_id);
  const auto requests = sent();
  // The two calls before this one sent nothing, so the only recorded request is the one that makes
  // the key.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method + " " + requests[0].target, "POST /youtube/v3/liveStreams?part=id%2Csnippet%2Ccdn%2CcontentDetails");
  // Both sides are compared as parsed JSON, so the spacing of the sent text doesn't matter.
  EXPECT_EQ(*json::parse_value(requests[0].body),
            json::Value({{"snippet", {{"title", "Corvalith"}, {"description", "Corvalith streams here, at any resolution."}}},
                         {"cdn", {{"ingestionType", "rtmp"}, {"resolution", "variable"}, {"frameRate", "variable"}}},
                         {"contentDetails", {{"isReusable", true}}}}));
  ASSERT_TRUE(api_->main_memo.stream);
  EXPECT_EQ((*api_->main_memo.stream)["id"], made->stream_id);
}

TEST_F(YoutubeOwnKeyTest, AMadeKeyWithoutAnIngestIsNotRemembered) {
  // The creation succeeds and even returns an id, but the empty ingest info leaves nowhere to
  // stream to. The call must therefore fail, and the memo must stay empty so that this key isn't
  // taken from there later.
  fake_.on_api([](const auto&) {
    return testing::FakeReply::json(200, R"({"id":"new","cdn":{"ingestionType":"rtmp","ingestionInfo":{}}})");
  });
  auto made = ensure("gone", listed({}));
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), YoutubeError(YoutubeError::Refused{"YouTube hasn't given Corvalith's key yet; try again in a minute"}));
  EXPECT_FALSE(api_->main_memo.stream);

  fake_.on_api([](const auto&) {
    return testing::FakeReply::json(403, R"({"error":{"code":403,"message":"The user is not enabled for live streaming.",
        "errors":[{"reason":"liveStreamingNotEnabled"}]}})");
  });
  // YouTube's own message is kept behind the program's prefix, so the user learns why the key
  // couldn't be made.
  auto refused = ensure("gone", listed({}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), YoutubeError(YoutubeError::Refused{
                                 "couldn't create Corvalith's stream key: The user is not enabled for live streaming."}));
}

TEST_F(YoutubeOwnKeyTest, IngestAddressesChangeNothingOnTheChannel) {
  auto yt_url = [&](bool vertical) {
    return runner_.run(vertical ? youtube_vertical_ingest_url(api_) : youtube_ingest_url(api_));
  };
  // On a channel without streams the two calls differ: the main one refuses, while the vertical
  // one falls back to the default RTMPS address.
  const auto empty = yt_url(false);
  ASSERT_FALSE(empty);
  EXPECT_EQ(core::connector_error_text(empty.error()),
            "YouTube refused: your channel has no stream key yet; turn on live streaming in YouTube Studio first");
  EXPECT_EQ(yt_url(true), std::string(kDefaultRtmpsIngest));

  // The calls above have already listed the empty channel. With no cache lifetime, the streams
  // added below are seen by the next call.
  api_->cache_ttl_ms = 0;
  json::Value rtmp_only = FakeLiveChannel::stream("fixed", "Main", "1080p");
  // Without its RTMPS address the stream can only yield the plain RTMP one, which sets it apart
  // from the default address returned before.
  rtmp_only["cdn"]["ingestionInfo"].erase("rtmpsIngestionAddress");
  channel_.add_stream(rtmp_only);
  EXPECT_EQ(yt_url(true), "rtmp://a.rtmp.youtube.com/live2");  // the first readable, fixed or not
  EXPECT_EQ(yt_url(false), "rtmp://a.rtmp.youtube.com/live2");
  json::Value vertical = FakeLiveChannel::stream("vert", "Corvalith vertical");
  // An address of its own shows that the vertical key was picked, and not merely the first
  // readable stream.
  vertical["cdn"]["ingestionInfo"]["rtmpsIngestionAddress"] = "rtmps://vertical.example/live2";
  channel_.add_stream(vertical);
  EXPECT_EQ(yt_url(true), "rtmps://vertical.example/live2");
  EXPECT_EQ(yt_url(false), "rtmp://a.rtmp.youtube.com/live2");  // never the vertical key
  // The main picture can't use the fixed 1080p stream, yet asking for its address must not make a
  // key: that would show up here as a POST.
  for (const auto& r : sent()) EXPECT_EQ(r.method, "GET") << r.target;
  EXPECT_EQ(sent().back().target, "/youtube/v3/liveStreams?part=id%2Csnippet%2Ccdn&mine=true&maxResults=50");
}

}  // namespace
}  // namespace corvalith::youtube
