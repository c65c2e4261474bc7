/*
 * Tests how a change of stream info reaches the videos behind a channel's broadcasts. The fixture
 * answers requests for videos from a map of snippets and hands other paths to a fake channel. A
 * test sends its change through set(), then reads the map for what was stored and puts() for which
 * videos were written and in what order. The category test calls apply_stream_info on a bare
 * snippet, without requests.
 */
#include "youtube/api/video_snippet.hpp"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/run_task.hpp"
#include "youtube/testing/fake_live_channel.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using testing::FakeLiveChannel;
using testing::FakeReply;
using testing::FakeRequest;

// A channel with a main and a vertical broadcast, and their videos.
class YoutubeStreamInfoTest : public ::testing::Test {
 protected:
  YoutubeStreamInfoTest() {
    channel_.add_stream(FakeLiveChannel::stream("s1", "Main"));
    channel_.add_stream(FakeLiveChannel::stream("vert", "Corvalith vertical"));
    channel_.add_broadcast(FakeLiveChannel::broadcast("b1", "ready", "s1"));
    channel_.add_broadcast(FakeLiveChannel::broadcast("bv", "live", "vert"));
    // b1 carries fields such as channelId and thumbnails that must not come back in a write, and
    // has no categoryId. bv has one, so filling in a category and keeping one are both covered.
    videos_["b1"] = {{"title", "Old"}, {"description", "About"}, {"tags", {"a"}}, {"channelId", "UC1"},
                     {"publishedAt", "2026-01-01T00:00:00Z"}, {"thumbnails", json::Value::object()},
                     {"liveBroadcastContent", "upcoming"}, {"localized", {{"title", "Old"}}}};
    videos_["bv"] = {{"title", "Old"}, {"categoryId", "24"}};
    fake_.on_api([this](const FakeRequest& r) {
      if (r.path() != "/youtube/v3/videos") return channel_.answer(r);
      std::lock_guard lock(mutex_);
      if (r.method == "PUT") {
        const json::Value body = *json::parse_value(r.body);
        const std::string id = body["id"].get<std::string>();
        if (id == refused_) return FakeReply::json(400, R"({"error":{"code":400,"message":"invalidTitle"}})");
        // A PUT replaces the whole snippet, so a field that isn't sent back is gone from the map.
        videos_[id] = body["snippet"];
        return FakeReply::json(200, json::value_to_text(body));
      }
      // Takes the rest of the query after "id=", so the id must be the last parameter and stand
      // alone.
      const auto id = r.query().substr(r.query().find("id=") + 3);
      json::Value items = json::Value::array();
      if (videos_.contains(id)) items.push_back({{"id", id}, {"snippet", videos_[id]}});
      return FakeReply::json(200, json::value_to_text({{"items", items}}));
    });
  }
  std::vector<std::string> puts() {
    std::vector<std::string> out;
    for (const auto& r : fake_.requests()) {
      if (r.method == "PUT") out.push_back(json::parse_value(r.body)->at("id").get<std::string>());
    }
    return out;
  }
  std::expected<std::vector<std::string>, YoutubeError> set(core::StreamInfo info) {
    return runner_.run(set_youtube_stream_info(*api_, std::move(info)));
  }

  testing::FakeYoutube fake_;
  FakeLiveChannel channel_;
  std::shared_ptr<Api> api_ = fake_.api();
  base::testing::TaskRunner runner_;
  std::mutex mutex_;
  std::map<std::string, json::Value> videos_;
  std::string refused_;
};

TEST_F(YoutubeStreamInfoTest, TitlesPastOneHundredCharactersAreRefusedBeforeAnyRequest) {
  std::string title;
  // One character but two bytes in UTF-8: 101 of them are 202 bytes, and the erase below takes off
  // one whole character. The limit must count characters, or 200 bytes would be refused too.
  for (int i = 0; i < 101; ++i) title += "\u00E9";
  auto refused = set({.title = title});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), YoutubeError(YoutubeError::Refused{"YouTube titles are 100 characters at most"}));
  auto nothing = set({});
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->empty());
  EXPECT_TRUE(fake_.requests().empty());

  title.erase(title.size() - 2);  // 100 characters, 200 bytes
  EXPECT_EQ(set({.title = title}), std::vector<std::string>{"title"});
  EXPECT_EQ(videos_["b1"]["title"], title);
}

TEST_F(YoutubeStreamInfoTest, BothBroadcastsGetTheChangesAndKeepTheRestOfTheirSnippet) {
  EXPECT_EQ(set({.language = "de"}), std::vector<std::string>{"language"});
  EXPECT_EQ(puts(), (std::vector<std::string>{"b1", "bv"}));
  // The language goes into two fields, the missing category becomes "20", and channelId,
  // publishedAt, thumbnails, liveBroadcastContent and localized are left out.
  EXPECT_EQ(videos_["b1"], json::Value({{"title", "Old"},
                                        {"description", "About"},
                                        {"tags", {"a"}},
                                        {"defaultLanguage", "de"},
                                        {"defaultAudioLanguage", "de"},
                                        {"categoryId", "20"}}));
  EXPECT_EQ(videos_["bv"]["categoryId"], "24");

  // b1 is written before bv is refused, and it keeps the change: a failure on one broadcast
  // doesn't undo the other.
  refused_ = "bv";
  auto failed = set({.title = "New", .tags = std::vector<std::string>{}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(videos_["b1"]["title"], "New");
  // Tags that are given but empty clear the list; tags left out, as in the language change above,
  // keep it.
  EXPECT_TRUE(videos_["b1"]["tags"].empty());
  EXPECT_EQ(videos_["bv"]["title"], "Old");

  // bv is still refused here, yet the error is the one for b1's missing video.
  videos_.erase("b1");
  auto gone = set({.title = "New"});
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), YoutubeError(YoutubeError::Unexpected{"the broadcast's video wasn't found"}));
}

TEST(YoutubeStreamInfo, TheCategoryIsTheYoutubeIdElseTheNamesCategory) {
  struct Case {
    core::Category category;
    std::string want;
  };
  // A youtube id is used as it stands. Without one the name decides, even when a twitch id is
  // there: "Live Music" gives "10", and "Fortnite" gives "20".
  const Case cases[] = {
      {{"Music", {.youtube = "27"}}, "27"},
      {{"Music", {.youtube = ""}}, ""},
      {{"Live Music", {.twitch = "26936"}}, "10"},
      {{"Fortnite", {}}, "20"},
  };
  for (const auto& c : cases) {
    json::Value snippet = json::Value::object();
    const auto applied = apply_stream_info(snippet, {.category = c.category});
    EXPECT_EQ(snippet["categoryId"], c.want) << c.category.name;
    EXPECT_EQ(applied, std::vector<std::string>{"category"});
  }
  json::Value snippet = json::Value::object();
  const auto all = apply_stream_info(snippet, {.title = "t", .category = core::Category{"x", {}}, .tags = std::vector<std::string>{"b", "a"},
                                               .language = "en", .description = "d"});
  // The applied names come in this fixed order. The tags keep the order they were given in.
  EXPECT_EQ(all, (std::vector<std::string>{"title", "category", "tags", "language", "description"}));
  EXPECT_EQ(snippet["tags"], json::Value({"b", "a"}));
}

}  // namespace
}  // namespace corvalith::youtube
