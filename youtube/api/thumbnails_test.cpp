/*
 * Checks the upload address, the time limit and the whole path of a thumbnail from its checks to
 * the sent requests. The fixture answers thumbnail uploads from a list of prepared replies and
 * leaves other API requests to a fake channel. Recorded requests pile up over a test, so later
 * counts include the earlier uploads.
 */
#include "youtube/api/thumbnails.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/testing/run_task.hpp"
#include "youtube/testing/fake_live_channel.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using testing::FakeLiveChannel;
using testing::FakeReply;
using testing::FakeRequest;

// The path that upload_base gives for the fake's API address; the fixture tells uploads from other
// API requests by it.
constexpr std::string_view kUpload = "/upload/youtube/v3/thumbnails/set";

TEST(YoutubeThumbnails, UploadsGoBesideTheApiAndGetMoreTimeForBiggerPictures) {
  EXPECT_EQ(upload_base("https://www.googleapis.com/youtube/v3"), "https://www.googleapis.com/upload/youtube/v3");
  EXPECT_EQ(upload_base("http://127.0.0.1:9/api"), "http://127.0.0.1:9/api/upload");
  EXPECT_EQ(thumbnail_upload_limit(0), std::chrono::seconds(15));
  // One byte short of a whole 256 KiB still adds nothing.
  EXPECT_EQ(thumbnail_upload_limit(262'143), std::chrono::seconds(15));
  EXPECT_EQ(thumbnail_upload_limit(1'048'576), std::chrono::seconds(19));
  // The largest picture takes 52,428,800 / 262,144 = 200 added seconds, so 215 s in all and still
  // under the cap. Only sizes that set_youtube_thumbnail would refuse reach the 300 s below.
  EXPECT_EQ(thumbnail_upload_limit(kLargestThumbnail), std::chrono::seconds(215));
  EXPECT_EQ(thumbnail_upload_limit(std::size_t{1} << 40), std::chrono::seconds(300));
}

// The channel starts with a main and a vertical stream but only one broadcast, "b1" on the main
// stream, so a picture goes to "b1" alone until a test adds another.
class YoutubeThumbnailTest : public ::testing::Test {
 protected:
  YoutubeThumbnailTest() {
    channel_.add_stream(FakeLiveChannel::stream("s1", "Main"));
    channel_.add_stream(FakeLiveChannel::stream("vert", "Corvalith vertical"));
    channel_.add_broadcast(FakeLiveChannel::broadcast("b1", "ready", "s1"));
    fake_.on_api([this](const FakeRequest& r) {
      if (r.path() != kUpload) return channel_.answer(r);
      const int n = ++uploads_;
      // Upload number n gets reply n - 1 of the list, and uploads past its end succeed. A test
      // that sets new replies midway must also set `uploads_` back to 0, or the count would
      // already be past them.
      if (n <= static_cast<int>(upload_replies_.size())) return upload_replies_[static_cast<std::size_t>(n - 1)];
      return FakeReply::json(200, R"({"items":[{"default":{"url":"https://i.ytimg.com/x.jpg"}}]})");
    });
  }
  std::vector<FakeRequest> uploads() {
    std::vector<FakeRequest> out;
    for (auto& r : fake_.requests()) {
      if (r.path() == kUpload) out.push_back(std::move(r));
    }
    return out;
  }
  std::expected<void, YoutubeError> set(std::string bytes, std::string type) {
    return runner_.run(set_youtube_thumbnail(*api_, std::move(bytes), std::move(type)));
  }

  testing::FakeYoutube fake_;
  FakeLiveChannel channel_;
  std::shared_ptr<Api> api_ = fake_.api();
  base::testing::TaskRunner runner_;
  std::atomic<int> uploads_{0};
  std::vector<FakeReply> upload_replies_;
};

TEST_F(YoutubeThumbnailTest, OnlyJpegOrPngOfAtMostFiftyMebibytesIsSent) {
  // Each of these is close to an allowed type but not equal to it: a wrong name, another case,
  // another format, nothing, or an added parameter.
  for (const char* type : {"image/jpg", "image/PNG", "image/webp", "", "image/png; charset=x"}) {
    EXPECT_EQ(set("png", type), std::unexpected(YoutubeError(YoutubeError::Refused{"YouTube thumbnails must be a JPEG or PNG picture"})))
        << type;
  }
  EXPECT_EQ(set(std::string(kLargestThumbnail + 1, 'x'), "image/jpeg"),
            std::unexpected(YoutubeError(YoutubeError::Refused{"YouTube thumbnails can be 50 MB at most"})));
  // Refused pictures cause no request at all, not even the one that looks up the broadcasts.
  EXPECT_TRUE(fake_.requests().empty());

  // Exactly 50 MiB passes, as the limit is inclusive, and the empty picture after it passes too,
  // as there is no smallest size.
  ASSERT_TRUE(set(std::string(kLargestThumbnail, 'x'), "image/jpeg"));
  ASSERT_TRUE(set("", "image/png"));
  const auto sent = uploads();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body.size(), kLargestThumbnail);
  EXPECT_EQ(sent[1].query(), "videoId=b1&uploadType=media");
  EXPECT_EQ(sent[1].header("Content-Type"), "image/png");
  EXPECT_EQ(sent[1].header("Authorization"), "Bearer access-1");
}

TEST_F(YoutubeThumbnailTest, TheMainAndTheVerticalBroadcastGetThePictureMainFirst) {
  // Tied to the stream titled "Corvalith vertical", this broadcast becomes the second one to get
  // the picture.
  channel_.add_broadcast(FakeLiveChannel::broadcast("bv", "ready", "vert"));
  ASSERT_TRUE(set("\x89PNG", "image/png"));
  auto sent = uploads();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].query(), "videoId=b1&uploadType=media");
  EXPECT_EQ(sent[1].query(), "videoId=bv&uploadType=media");
  EXPECT_EQ(sent[1].body, "\x89PNG");

  // The first upload fails: the vertical broadcast gets none.
  upload_replies_ = {FakeReply::json(403, R"({"error":{"code":403,"message":"The authenticated user doesn't have permissions to upload and set custom video thumbnails.","errors":[{"reason":"forbidden"}]}})")};
  uploads_ = 0;
  auto refused = set("\x89PNG", "image/png");
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_text(refused.error()),
            "YouTube refused: custom thumbnails need a verified channel; verify yours at www.youtube.com/verify");
  // Two uploads came from the first call and one from the refused call; a fourth would mean the
  // vertical broadcast was tried after the failure.
  EXPECT_EQ(uploads().size(), 3u);
}

TEST_F(YoutubeThumbnailTest, ARefusedTokenIsRefreshedOnceAndTheQuotaKeepsItsKind) {
  // Only the first upload is rejected, so the repeat meets the default success and must carry the
  // new token, "access-2".
  upload_replies_ = {FakeReply::json(401, "{}")};
  ASSERT_TRUE(set("x", "image/jpeg"));
  EXPECT_EQ(fake_.token_calls.load(), 1);
  auto sent = uploads();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].header("Authorization"), "Bearer access-2");

  uploads_ = 0;
  // Two rejections in a row use up the single repeat, and the 401 then reaches the caller as
  // SignInNeeded.
  upload_replies_ = {FakeReply::json(401, "{}"), FakeReply::json(401, "{}")};
  auto twice = set("x", "image/jpeg");
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error(), YoutubeError(YoutubeError::SignInNeeded{}));

  uploads_ = 0;
  // This is a 403 as well, but its reason is the quota, so the advice to verify the channel must
  // not replace it.
  upload_replies_ = {FakeReply::json(403, R"({"error":{"code":403,"message":"quota","errors":[{"reason":"quotaExceeded"}]}})")};
  auto quota = set("x", "image/jpeg");
  ASSERT_FALSE(quota);
  EXPECT_EQ(quota.error(), YoutubeError(YoutubeError::QuotaUsedUp{}));
}

}  // namespace
}  // namespace corvalith::youtube
