/*
 * Runs the vertical setup against a fake YouTube. The fixture sends each API request to a
 * `FakeLiveChannel`, which a test fills with streams and broadcasts beforehand and inspects
 * afterwards. `go_live` takes the path through the connector, and `writes` then shows which
 * changing requests went out and in what order. Tests that loop over cases call
 * `ensure_vertical_broadcast` directly with an `Api` obtained per case, since a remembered
 * broadcast would keep the next case from making one.
 */
#include "youtube/api/vertical_broadcast.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "base/testing/run_task.hpp"
#include "youtube/api/thumbnails.hpp"
#include "youtube/connector/youtube_connector.hpp"
#include "youtube/testing/fake_live_channel.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using testing::FakeLiveChannel;

class YoutubeVerticalTest : public ::testing::Test {
 protected:
  YoutubeVerticalTest() {
    fake_.on_api([this](const auto& r) { return channel_.answer(r); });
  }
  // Lists everything but the GET requests, in order, so an empty result proves that a call changed
  // nothing on YouTube.
  std::vector<std::string> writes() {
    std::vector<std::string> out;
    for (const auto& r : fake_.requests()) {
      // Cuts the 11 characters of `/youtube/v3`, leaving paths such as `/liveStreams`.
      if (r.method != "GET") out.push_back(r.method + " " + r.path().substr(11));
    }
    return out;
  }
  // Searches from the newest request back, because `fake_` is shared by all cases of a looping
  // test and still holds the earlier ones' requests.
  json::Value body_of_last(std::string_view method_path) {
    const auto all = fake_.requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (it->method + " " + it->path().substr(11) == method_path) return *json::parse_value(it->body);
    }
    // Marks the test as failed without stopping it; the caller goes on with an empty value.
    ADD_FAILURE() << "no " << method_path;
    return {};
  }
  connector::Result<connector::IngestTarget> go_live() { return runner_.run(yt_.vertical_ingest()); }

  // The order of these members matters: `api_` is obtained from `fake_`, and `yt_` is built from
  // `api_`.
  testing::FakeYoutube fake_;
  FakeLiveChannel channel_;
  std::shared_ptr<Api> api_ = fake_.api();
  YoutubeConnector yt_{api_, std::make_shared<LiveCell>()};
  base::testing::TaskRunner runner_;
};

TEST_F(YoutubeVerticalTest, TheKeyAndTheBroadcastAreMadeOnceWhileYoutubeDoesNotListThem) {
  // What gets made stays out of the channel's listings, so only the memo can tell the second call
  // about it.
  channel_.list_made(false);
  channel_.add_stream(FakeLiveChannel::stream("fixed-vert", "Corvalith vertical", "1080p"));  // not usable
  auto first = go_live();
  ASSERT_TRUE(first) << core::connector_error_text(first.error());
  // The key comes first because the broadcast is bound to its id. The listed 1080p key is passed
  // over, hence the first POST.
  EXPECT_EQ(writes(), (std::vector<std::string>{"POST /liveStreams", "POST /liveBroadcasts", "POST /liveBroadcasts/bind"}));
  EXPECT_EQ(body_of_last("POST /liveStreams"),
            json::Value({{"snippet", {{"title", "Corvalith vertical"}, {"description", "Corvalith sends the vertical canvas here."}}},
                         {"cdn", {{"ingestionType", "rtmp"}, {"resolution", "variable"}, {"frameRate", "variable"}}},
                         {"contentDetails", {{"isReusable", true}}}}));
  // The newly made stream is the last one in the channel, after `fixed-vert`.
  const std::string key_id = channel_.streams().back()["id"].get<std::string>();
  EXPECT_EQ(*first, (connector::IngestTarget{"rtmps://a.rtmps.youtube.com/live2", "key-" + key_id,
                                             "rtmps://b.rtmps.youtube.com/live2?backup=1", std::nullopt}));
  // There is no main broadcast to take a title from, so the default one is used.
  EXPECT_EQ(body_of_last("POST /liveBroadcasts")["snippet"]["title"], "Live now");

  auto second = go_live();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  // Still the three writes of the first call: the memo supplied both the key and the broadcast.
  EXPECT_EQ(writes().size(), 3u);
  // The main picture never goes to the vertical key.
  channel_.add_stream(FakeLiveChannel::stream("main", "Main"));
  auto main = runner_.run(yt_.prepare_ingest());
  ASSERT_TRUE(main);
  EXPECT_EQ(main->key, "key-main");
}

// `vkey` is the key that would be picked, yet the live broadcast is bound to `older`. The target
// has to follow the broadcast, with nothing rebound or made.
TEST_F(YoutubeVerticalTest, ALiveVerticalBroadcastStaysOnItsOlderKey) {
  channel_.add_stream(FakeLiveChannel::stream("older", "Corvalith vertical", "720p"));
  channel_.add_stream(FakeLiveChannel::stream("vkey", "Corvalith vertical"));
  channel_.add_broadcast(FakeLiveChannel::broadcast("bv", "live", "older"));
  // Created before the call so that the warning falls within the capture.
  base::testing::LogCapture log("corvalith_youtube::live");
  auto target = go_live();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->key, "key-older");
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(log.contains("YouTube: vertical broadcast is already live on its key, keeping it"));
}

// The only listed key is a 720p one that isn't picked, so a new key is made. The broadcast isn't
// on air yet and can therefore be moved to it. The last argument of `broadcast` leaves auto start
// off, which the call has to switch on.
TEST_F(YoutubeVerticalTest, AnUpcomingVerticalBroadcastMovesToTheKeyAndStartsWithIt) {
  channel_.add_stream(FakeLiveChannel::stream("older", "Corvalith vertical", "720p"));
  channel_.add_broadcast(FakeLiveChannel::broadcast("bv", "ready", "older", false));
  auto target = go_live();
  ASSERT_TRUE(target);
  const std::string key_id = channel_.streams().back()["id"].get<std::string>();
  EXPECT_EQ(target->key, "key-" + key_id);
  // No `POST /liveBroadcasts` appears: the existing broadcast is rebound, then updated for auto
  // start.
  EXPECT_EQ(writes(), (std::vector<std::string>{"POST /liveStreams", "POST /liveBroadcasts/bind", "PUT /liveBroadcasts"}));
  EXPECT_EQ(channel_.broadcasts()[0]["contentDetails"]["boundStreamId"], key_id);
  EXPECT_EQ(channel_.broadcasts()[0]["contentDetails"]["enableAutoStart"], true);

}

// The broadcast counts as on air while `liveStarting`, and its stream has lost the part that holds
// the ingest addresses. Falling back to the usable `vkey` would send the picture where the live
// broadcast doesn't look, so an error is expected.
TEST_F(YoutubeVerticalTest, ALiveVerticalBroadcastOnAnUnreadableKeyIsRefused) {
  json::Value broken = FakeLiveChannel::stream("broken", "Corvalith vertical");
  broken["cdn"].erase("ingestionInfo");
  channel_.add_stream(broken);
  channel_.add_stream(FakeLiveChannel::stream("vkey", "Corvalith vertical"));
  channel_.add_broadcast(FakeLiveChannel::broadcast("bv", "liveStarting", "broken"));
  const auto refused = go_live();
  ASSERT_FALSE(refused);
  EXPECT_EQ(core::connector_error_text(refused.error()),
            "YouTube refused: the live vertical broadcast isn't bound to a usable RTMP stream");
  // The refusal comes before any key or binding is touched.
  EXPECT_TRUE(writes().empty());
}

TEST_F(YoutubeVerticalTest, TheNewBroadcastTakesTheMainOnesTitleAndTheMorePrivatePrivacy) {
  struct Case {
    std::string main_privacy;
    Privacy provider;
    std::string want;
  };
  // The stricter side wins, whichever it is: the main broadcast in the first case, the provider in
  // the second. `secret` is no known status, so in the third the provider decides alone.
  const Case cases[] = {{"unlisted", Privacy::Public, "unlisted"},
                        {"public", Privacy::Private, "private"},
                        {"secret", Privacy::Unlisted, "unlisted"}};
  for (const auto& c : cases) {
    FakeLiveChannel channel;
    channel.add_stream(FakeLiveChannel::stream("vkey", "Corvalith vertical"));
    // Bound to `s1`, which isn't a vertical key, so it is taken as the main broadcast.
    json::Value main = FakeLiveChannel::broadcast("main", "live", "s1");
    main["snippet"]["title"] = std::string(150, 't');
    main["snippet"]["description"] = "Tonight";
    main["status"]["privacyStatus"] = c.main_privacy;
    channel.add_broadcast(main);
    fake_.on_api([&](const auto& r) { return channel.answer(r); });
    auto api = fake_.api();
    api->set_privacy_provider([&] { return c.provider; });
    ASSERT_TRUE(runner_.run(ensure_vertical_broadcast(*api))) << c.main_privacy;
    const json::Value made = body_of_last("POST /liveBroadcasts");
    EXPECT_EQ(made["status"]["privacyStatus"], c.want) << c.main_privacy;
    // The main title has 150 characters and is cut to the 100 that a title may have.
    EXPECT_EQ(made["snippet"]["title"], std::string(100, 't'));
    EXPECT_EQ(made["snippet"]["description"], "Tonight");
  }
}

TEST(YoutubeVerticalThumbnail, OnlyPicturesOnYoutubesImageHostAreFetched) {
  constexpr std::string_view kBase = "https://127.0.0.1:4443/youtube/v3";
  struct Case {
    std::string_view url;
    bool want;
  };
  // Covers near misses: a host that only begins or ends like the image host, plain http, a port
  // off by one, and an address with no scheme, which doesn't parse as an absolute one.
  const Case cases[] = {
      {"https://i.ytimg.com/vi/abc/maxresdefault_live.jpg", true},
      {"https://ytimg.com/x.jpg", true},
      {"http://i.ytimg.com/vi/abc/hqdefault.jpg", false},
      {"https://i.ytimg.com.example/x.jpg", false},
      {"https://notytimg.com/x.jpg", false},
      {"https://127.0.0.1:4443/thumb.png", true},
      {"https://127.0.0.1:4444/thumb.png", false},
      {"http://127.0.0.1:4443/thumb.png", false},
      {"i.ytimg.com/x.jpg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_youtube_image_url(c.url, kBase), c.want) << c.url;

  struct Type {
    std::optional<std::string_view> header;
    std::string_view want;
  };
  // A tab is allowed in the header, but the control character `\x01` voids it, although both texts
  // start with `image/png`.
  const Type types[] = {{"image/png", "image/png"},       {"image/png; charset=binary", "image/png"},
                        {std::nullopt, "image/jpeg"},      {"image/webp", "image/jpeg"},
                        {"image/pn", "image/jpeg"},        {"image/png\x01", "image/jpeg"},
                        {"image/png\tx", "image/png"}};
  for (const auto& t : types) EXPECT_EQ(thumbnail_content_type(t.header), t.want) << t.header.value_or("(none)");

  // `maxres` holds a number instead of text and is skipped; `high` then wins over `medium` by the
  // fixed order of sizes, not by the order written here.
  json::Value b = {{"snippet", {{"thumbnails", {{"maxres", {{"url", 5}}}, {"medium", {{"url", "m"}}}, {"high", {{"url", "h"}}}}}}}};
  EXPECT_EQ(broadcast_thumbnail_url(b), "h");
  EXPECT_FALSE(broadcast_thumbnail_url(json::Value::object()));
}

TEST_F(YoutubeVerticalTest, TheMainBroadcastsThumbnailIsCopiedWhenItFits) {
  struct Case {
    std::size_t size;
    std::optional<std::string> type;
    std::optional<std::string> uploaded_as;  // none: not uploaded
  };
  // The first and last sizes sit on either side of the limit: exactly `kLargestThumbnail` bytes is
  // uploaded, one more isn't.
  const Case cases[] = {
      {kLargestThumbnail, "image/png; charset=binary", "image/png"},
      {3, std::nullopt, "image/jpeg"},
      {kLargestThumbnail + 1, "image/jpeg", std::nullopt},
  };
  // Cuts `/youtube/v3` off the API base to get the server's root. A picture served there passes
  // the check for the API's own host and port.
  const std::string base = api_->endpoints().api_base.substr(0, api_->endpoints().api_base.size() - 11);
  for (const auto& c : cases) {
    FakeLiveChannel channel;
    channel.add_stream(FakeLiveChannel::stream("vkey", "Corvalith vertical"));
    json::Value main = FakeLiveChannel::broadcast("main", "live", "s1");
    main["snippet"]["thumbnails"] = {{"high", {{"url", base + "/thumb"}}}};
    channel.add_broadcast(main);
    std::vector<testing::FakeRequest> uploads;
    // The request handler and the test body both use `uploads`, so each takes this lock.
    std::mutex mutex;
    fake_.on_api([&](const testing::FakeRequest& r) {
      if (r.path() == "/thumb") {
        auto reply = testing::FakeReply::empty(200);
        reply.body = std::string(c.size, 'p');
        if (c.type) reply.with_header("Content-Type", *c.type);
        return reply;
      }
      if (r.path() == "/upload/youtube/v3/thumbnails/set") {
        std::lock_guard lock(mutex);
        uploads.push_back(r);
        return testing::FakeReply::json(200, "{}");
      }
      return channel.answer(r);
    });
    base::testing::LogCapture log("corvalith_youtube::live");
    auto api = fake_.api();
    auto target = runner_.run(ensure_vertical_broadcast(*api));
    // The target has to arrive in the oversized case too, as a picture that can't be copied
    // doesn't fail the call.
    ASSERT_TRUE(target) << c.size;
    std::lock_guard lock(mutex);
    if (!c.uploaded_as) {
      EXPECT_TRUE(uploads.empty());
      EXPECT_TRUE(log.contains("YouTube: the vertical broadcast's thumbnail wasn't copied err=")) << c.size;
      continue;
    }
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].header("Content-Type"), c.uploaded_as);
    EXPECT_EQ(uploads[0].body.size(), c.size);
    // The picture goes to the broadcast just made, the last in the channel, not to the main one it
    // came from.
    EXPECT_EQ(uploads[0].query(), "videoId=" + channel.broadcasts().back()["id"].get<std::string>() + "&uploadType=media");
    EXPECT_TRUE(log.contains("YouTube: the vertical broadcast has the live's thumbnail"));
  }
}

}  // namespace
}  // namespace corvalith::youtube
