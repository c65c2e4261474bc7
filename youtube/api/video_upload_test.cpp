/*
 * Tests the upload rules as plain functions and the whole upload against a fake session. The
 * fixture runs an upload from a file in memory with chunks of 4 bytes, and records the waits
 * instead of sleeping through them. Tests replace chosen answers through on_put, then compare the
 * Content-Range headers, the waits, the progress and the bytes held. The last test goes through
 * the connector, with its real chunk size.
 */
#include "youtube/api/video_upload.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/run_task.hpp"
#include "base/text/ascii.hpp"
#include "core/model/connector_error.hpp"
#include "youtube/connector/youtube_connector.hpp"
#include "youtube/testing/fake_upload_session.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::youtube {
namespace {

using std::chrono::seconds;
using testing::FakeReply;
using testing::FakeRequest;
using testing::FakeUploadSession;
using Waits = std::vector<std::chrono::milliseconds>;

// A file in memory; it can get shorter or fail after it was opened.
class MemorySource final : public connector::UploadSource {
 public:
  // len_ is taken from data_ after the move, which works because data_ is declared first. It then
  // stays fixed while data_ may shrink, like a size read when a file is opened.
  explicit MemorySource(std::string data) : data_(std::move(data)), len_(data_.size()) {}
  [[nodiscard]] std::uint64_t len() const override { return len_; }
  std::expected<std::string, std::string> read_at(std::uint64_t offset, std::uint64_t length) override {
    // Counted before the checks, so the first read is number 1. A failure or a shrink applies from
    // its read number on.
    ++reads;
    if (fail_on_read && reads >= *fail_on_read) return std::unexpected(std::string("disk gone"));
    if (shrink_to && reads >= shrink_on_read) data_.resize(*shrink_to);
    // substr throws for an offset past the end, so a read there gives an empty string instead.
    if (offset >= data_.size()) return std::string();
    return data_.substr(offset, length);
  }

  int reads = 0;
  std::optional<int> fail_on_read;
  std::optional<std::size_t> shrink_to;
  int shrink_on_read = 1;

 private:
  std::string data_;
  std::uint64_t len_;
};

// Stands in for the timer: it notes the length and finishes at once, so the waits of up to 16 s
// cost no time.
async::Task<void> note_wait(Waits* waits, std::chrono::milliseconds d) {
  waits->push_back(d);
  co_return;
}

// Repeats a to z, so bytes stored at the wrong place or twice show up when held() is compared.
std::string text_of(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>('a' + i % 26));
  return out;
}

// Sends API requests to the fake session and answers 404 to what it doesn't take. The members are
// declared in the order they depend on: api_ comes from fake_, and session_ needs api_'s address.
class YoutubeUploadTest : public ::testing::Test {
 protected:
  YoutubeUploadTest() {
    fake_.on_api([this](const FakeRequest& r) {
      if (auto reply = session_.answer(r)) return *reply;
      return FakeReply::json(404, "{}");
    });
  }
  // Cuts the "/youtube/v3" ending off the base, which must end that way: the upload path puts
  // "/upload" in front of that part.
  static std::string base_of(const Api& api) {
    const std::string& b = api.endpoints().api_base;
    return b.substr(0, b.size() - std::string_view("/youtube/v3").size());
  }
  std::expected<std::string, YoutubeError> upload(MemorySource& source, std::uint64_t chunk_bytes = 4) {
    const UploadOptions options{.chunk_bytes = chunk_bytes,
                                .wait = [this](std::chrono::milliseconds d) { return note_wait(&waits_, d); }};
    const connector::UploadProgress progress = [this](std::uint64_t held, std::uint64_t total) {
      std::lock_guard lock(progress_mutex_);
      progress_.emplace_back(held, total);
    };
    return runner_.run(run_resumable_upload(*api_, details_, source, progress, options));
  }
  std::vector<FakeRequest> puts() const {
    std::vector<FakeRequest> out;
    for (auto& r : fake_.requests()) {
      if (r.method == "PUT") out.push_back(std::move(r));
    }
    return out;
  }
  std::vector<std::string> ranges() const {
    std::vector<std::string> out;
    for (const auto& r : puts()) out.push_back(r.header("Content-Range").value_or(""));
    return out;
  }
  static YoutubeError refused(std::string text) { return YoutubeError::Refused{std::move(text)}; }

  testing::FakeYoutube fake_;
  std::shared_ptr<Api> api_ = fake_.api();
  FakeUploadSession session_{base_of(*api_)};
  base::testing::TaskRunner runner_;
  connector::VideoUpload details_{.title = "Best of", .description = "", .tags = {}, .privacy = "unlisted"};
  Waits waits_;
  std::mutex progress_mutex_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress_;
};

TEST(YoutubeUploadRules, TheDetailsTheLimitsAndTheRangeHeader) {
  for (const auto& [privacy, sent] : std::vector<std::pair<std::string, std::string>>{
           {"public", "public"}, {"unlisted", "unlisted"}, {"Public", "private"}, {"private", "private"}, {"", "private"}}) {
    EXPECT_EQ(upload_privacy(privacy), sent) << privacy;
  }
  // Without tags the array is still sent, empty; without a category the field is absent. A privacy
  // that isn't known becomes private.
  connector::VideoUpload upload{.title = "T", .description = "D", .tags = {}, .privacy = "x"};
  EXPECT_EQ(video_upload_body(upload),
            json::Value({{"snippet", {{"title", "T"}, {"description", "D"}, {"tags", json::Value::array()}}},
                         {"status", {{"privacyStatus", "private"}, {"selfDeclaredMadeForKids", false}}}}));
  upload.tags = {"a", "b"};
  upload.category_id = "20";
  upload.made_for_kids = true;
  const auto body = video_upload_body(upload);
  EXPECT_EQ(body["snippet"]["tags"], json::Value({"a", "b"}));
  EXPECT_EQ(body["snippet"]["categoryId"], "20");
  EXPECT_EQ(body["status"]["selfDeclaredMadeForKids"], true);

  // Whole pieces of 131,072 bytes add a second each: 1 byte adds none, one full piece makes 31 s,
  // and the 64 in 8 MiB make 94 s. The largest size stops at 600 s.
  EXPECT_EQ(chunk_upload_limit(1), seconds(30));
  EXPECT_EQ(chunk_upload_limit(131'072), seconds(31));
  EXPECT_EQ(chunk_upload_limit(kUploadChunkBytes), seconds(94));
  EXPECT_EQ(chunk_upload_limit(UINT64_MAX), seconds(600));

  struct Case {
    std::optional<std::string_view> header;
    std::optional<std::uint64_t> want;
  };
  // In "bytes=0--5" the last dash counts, so 5 is read, not a negative number. Of "++5" one plus
  // is removed and the other spoils the digits. The literal with \x01 is split because the 5 would
  // otherwise be read as part of the hex escape.
  const std::vector<Case> cases = {
      {"bytes=0-4194303", 4'194'303},
      {"bytes=0- +12 ", 12},
      {"0-18446744073709551615", UINT64_MAX},
      {"bytes=0-99999999999999999999999", UINT64_MAX},  // saturates
      {"bytes=0-", std::nullopt},
      {"bytes=0-12a", std::nullopt},
      {"bytes=0--5", 5},
      {"bytes=0-++5", std::nullopt},
      {"bytes=0-\x01" "5", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(range_last_byte(c.header), c.want) << c.header.value_or("(none)");
}

TEST(YoutubeUploadRules, OnlyYoutubesOwnAddressesOrTheConfiguredOriginAreTrusted) {
  constexpr std::string_view kBase = "https://www.googleapis.com/youtube/v3";
  constexpr std::string_view kTestBase = "https://127.0.0.1:8443/youtube/v3";
  struct Case {
    std::string_view address;
    std::string_view base;
    bool trusted;
  };
  // The near misses differ from an accepted address in one part each, such as the scheme, the
  // port, user info or an escaped dot. Against the test base, "localhost" fails although it
  // usually means the same machine: hosts are compared as text and not looked up.
  constexpr Case kCases[] = {
      {"https://www.googleapis.com/upload/youtube/v3/videos?upload_id=x", kBase, true},
      {"https://googleapis.com/upload", kBase, true},
      {"HTTPS://UPLOADS.YouTube.com:443/x", kBase, true},
      {"https://evilgoogleapis.com/upload", kBase, false},
      {"https://googleapis.com.evil.example/upload", kBase, false},
      {"http://www.googleapis.com/upload", kBase, false},
      {"https://user@www.googleapis.com/upload", kBase, false},
      {"https://user:pw@www.googleapis.com/upload", kBase, false},
      {"https://www.googleapis.com:8443/upload", kBase, false},
      {"https://www%2egoogleapis.com/upload", kBase, false},
      {"https://example.com/upload", kBase, false},
      {"/upload/youtube/v3/videos", kBase, false},
      {"not a url", kBase, false},
      {"https://127.0.0.1:8443/upload/youtube/v3/videos", kTestBase, true},
      {"https://127.0.0.1:8444/upload", kTestBase, false},
      {"http://127.0.0.1:8443/upload", kTestBase, false},
      {"https://u@127.0.0.1:8443/upload", kTestBase, false},
      {"https://localhost:8443/upload", kTestBase, false},
      {"https://www.youtube.com/upload", "::", true},  // an unreadable base leaves the platform's own
      {"https://127.0.0.1:8443/upload", "::", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(is_trusted_upload_address(c.address, c.base), c.trusted) << c.address;
}

TEST_F(YoutubeUploadTest, TheFileGoesUpInChunksAfterTheSessionIsOpened) {
  MemorySource source(text_of(10));
  details_.tags = {"clips"};
  EXPECT_EQ(upload(source), std::string(FakeUploadSession::kVideoId));
  EXPECT_EQ(session_.held(), text_of(10));
  EXPECT_EQ(ranges(), (std::vector<std::string>{"bytes 0-3/10", "bytes 4-7/10", "bytes 8-9/10"}));
  // The first report comes before any chunk, with 0 held; after that there is one for each chunk
  // taken.
  EXPECT_EQ(progress_, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 10}, {4, 10}, {8, 10}, {10, 10}}));
  EXPECT_TRUE(waits_.empty());

  const auto all = fake_.requests();
  // One POST for the session and three chunks: an upload without trouble asks for no status.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].method + " " + all[0].target, "POST /upload/youtube/v3/videos?uploadType=resumable&part=snippet%2Cstatus");
  EXPECT_EQ(all[0].header("X-Upload-Content-Type"), "video/*");
  EXPECT_EQ(all[0].header("X-Upload-Content-Length"), "10");
  EXPECT_EQ(all[0].header("Authorization"), "Bearer access-1");
  EXPECT_EQ(*json::parse_value(all[0].body),
            json::Value({{"snippet", {{"title", "Best of"}, {"description", ""}, {"tags", {"clips"}}}},
                         {"status", {{"privacyStatus", "unlisted"}, {"selfDeclaredMadeForKids", false}}}}));
  EXPECT_EQ(all[1].target, "/upload/youtube/v3/videos?uploadType=resumable&upload_id=session-1");
  EXPECT_EQ(all[1].header("Authorization"), "Bearer access-1");
}

TEST_F(YoutubeUploadTest, APartlyTakenChunkGoesOnFromTheByteAfterTheRange) {
  // The hook gets the number of the PUT, counted from 1 with status queries included, and starts
  // again when a new hook is set. Returning nullopt leaves the answer to the fake session.
  session_.on_put([](FakeUploadSession& s, const FakeRequest& r, int n) -> std::optional<FakeReply> {
    if (n == 1) return s.own_answer(r, 2);  // keeps "ab" of "abcd"
    return std::nullopt;
  });
  MemorySource source(text_of(10));
  EXPECT_EQ(upload(source), std::string(FakeUploadSession::kVideoId));
  // The second chunk starts at 2 and has the full 4 bytes again; chunks needn't start at multiples
  // of the chunk size.
  EXPECT_EQ(ranges(), (std::vector<std::string>{"bytes 0-3/10", "bytes 2-5/10", "bytes 6-9/10"}));
  EXPECT_EQ(session_.held(), text_of(10));
  EXPECT_TRUE(waits_.empty());
}

TEST_F(YoutubeUploadTest, ALostAnswerResumesFromWhatTheSessionHolds) {
  // The second chunk arrives but its answer is lost; the last one is kept but answered 503.
  session_.on_put([](FakeUploadSession& s, const FakeRequest& r, int n) -> std::optional<FakeReply> {
    if (n == 2) {
      // Cut off after its head: a connection that closes before answering
      // would only make the client send the chunk again.
      FakeReply lost = s.own_answer(r);
      lost.body = std::string(16, ' ');
      lost.cut_after = 0;
      return lost;
    }
    // PUT 3 is the status query after the lost answer, so 4 is the last chunk. It is stored and
    // then answered 503, and the next status query gives the id.
    if (n == 4) {
      (void)s.own_answer(r);
      return FakeReply::json(503, "{}");
    }
    return std::nullopt;
  });
  MemorySource source(text_of(10));
  EXPECT_EQ(upload(source), std::string(FakeUploadSession::kVideoId));
  EXPECT_EQ(ranges(), (std::vector<std::string>{"bytes 0-3/10", "bytes 4-7/10", "bytes */10", "bytes 8-9/10",
                                                "bytes */10"}));
  const auto status = puts()[2];
  EXPECT_EQ(status.header("Content-Length"), "0");
  // The query sets Content-Length itself, and the client must not add a second one.
  EXPECT_EQ(std::count_if(status.headers.begin(), status.headers.end(),
                          [](const auto& h) { return base::eq_ignore_ascii_case(h.first, "Content-Length"); }),
            1);
  EXPECT_TRUE(status.body.empty());
  // The status answer's progress reset the stall count: both waits are the first one.
  EXPECT_EQ(waits_, (Waits{seconds(2), seconds(2)}));
  EXPECT_EQ(session_.held(), text_of(10));
}

TEST_F(YoutubeUploadTest, ASessionHoldingEveryByteGetsTheLastOneAgainForTheId) {
  // After a 503 the status says all is there; later a chunk's 308 says so too.
  session_.on_put([](FakeUploadSession& s, const FakeRequest& r, int n) -> std::optional<FakeReply> {
    if (n == 1) {
      (void)s.own_answer(r);
      return FakeReply::json(503, "{}");
    }
    // This answers the status query. All 6 bytes are held, so the offset would be 6, is capped at
    // 5, and the last byte goes again.
    if (n == 2) return FakeReply::empty(308).with_header("Range", "bytes=0-5");
    return std::nullopt;
  });
  MemorySource source(text_of(6));
  EXPECT_EQ(upload(source, 8), std::string(FakeUploadSession::kVideoId));
  EXPECT_EQ(ranges(), (std::vector<std::string>{"bytes 0-5/6", "bytes */6", "bytes 5-5/6"}));

  session_.on_put([](FakeUploadSession& s, const FakeRequest& r, int n) -> std::optional<FakeReply> {
    if (n == 1) {
      (void)s.own_answer(r);
      // Here the chunk's own answer says it, so the last byte follows directly, with no status
      // query and no wait.
      return FakeReply::empty(308).with_header("Range", "bytes=0-5");
    }
    return std::nullopt;
  });
  MemorySource again(text_of(6));
  EXPECT_EQ(upload(again, 8), std::string(FakeUploadSession::kVideoId));
  // Three PUTs from the first upload and two from this one.
  EXPECT_EQ(ranges().size(), 5u);
  EXPECT_EQ(ranges().back(), "bytes 5-5/6");
}

TEST_F(YoutubeUploadTest, A308ThatMovesNothingSendsTheChunkAgainFourTimes) {
  const auto standstill = [](int upto) {
    // A 308 without a Range says nothing is held, so the offset stays at 0.
    return [upto](FakeUploadSession&, const FakeRequest&, int n) -> std::optional<FakeReply> {
      if (n <= upto) return FakeReply::empty(308);
      return std::nullopt;
    };
  };
  session_.on_put(standstill(4));
  MemorySource source(text_of(6));
  EXPECT_EQ(upload(source), std::string(FakeUploadSession::kVideoId));
  EXPECT_EQ(waits_, (Waits{seconds(2), seconds(4), seconds(8), seconds(16)}));
  // The first chunk goes five times, four of them for nothing, and the second chunk once.
  EXPECT_EQ(ranges().size(), 6u);
  // A 308 that moves nothing still reports, with the count unchanged.
  EXPECT_EQ(progress_[1], std::make_pair(std::uint64_t{0}, std::uint64_t{6}));

  waits_.clear();
  // The fifth such answer brings the counter past its limit, and the upload ends without a fifth
  // wait.
  session_.on_put(standstill(5));
  MemorySource again(text_of(6));
  EXPECT_EQ(upload(again), std::unexpected(refused("YouTube isn't taking the file right now; try again later")));
  EXPECT_EQ(waits_.size(), 4u);
}

TEST_F(YoutubeUploadTest, ARefusedTokenIsRenewedOnceUntilTheUploadMovesOn) {
  std::atomic<int> opens{0};
  fake_.on_api([&](const FakeRequest& r) {
    // The request that opens the session is refused once as well, which starts_upload_session
    // renews on its own.
    if (r.method == "POST" && ++opens == 1) return FakeReply::json(401, "{}");
    return session_.answer(r).value_or(FakeReply::json(404, "{}"));
  });
  // A 401 on the first chunk and on the second: each follows progress, so each is renewed.
  session_.on_put([](FakeUploadSession&, const FakeRequest&, int n) -> std::optional<FakeReply> {
    if (n == 1 || n == 3) return FakeReply::json(401, "{}");
    return std::nullopt;
  });
  MemorySource source(text_of(6));
  EXPECT_EQ(upload(source), std::string(FakeUploadSession::kVideoId));
  // One renewal for the opening and one for each refused chunk. The first chunk already carries
  // access-2, so the upload picks up the token renewed during the opening.
  EXPECT_EQ(fake_.token_calls.load(), 3);
  const auto sent = puts();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer access-2");
  EXPECT_EQ(sent[1].header("Authorization"), "Bearer access-3");
  EXPECT_EQ(sent[3].header("Authorization"), "Bearer access-4");

  // Twice without progress in between: sign in again.
  session_.on_put([](FakeUploadSession&, const FakeRequest&, int n) -> std::optional<FakeReply> {
    if (n <= 2) return FakeReply::json(401, "{}");
    return std::nullopt;
  });
  MemorySource again(text_of(6));
  EXPECT_EQ(upload(again), std::unexpected(YoutubeError(YoutubeError::SignInNeeded{})));
}

TEST_F(YoutubeUploadTest, FiveServerFailuresWithoutProgressEndTheUpload) {
  session_.on_put([](FakeUploadSession& s, const FakeRequest& r, int) -> std::optional<FakeReply> {
    // Decides by the kind of request, not its number: chunks fail, while status queries work and
    // say nothing is held. Those answers show no progress, so they don't reset the stall count.
    if (!FakeUploadSession::parse(r).status) return FakeReply::json(503, "{}");
    return s.holding();
  });
  MemorySource middle(text_of(10));
  EXPECT_EQ(upload(middle), std::unexpected(refused("YouTube kept answering 503; try again later")));
  EXPECT_EQ(waits_, (Waits{seconds(2), seconds(4), seconds(8), seconds(16)}));
  EXPECT_EQ(ranges().size(), 9u);  // five chunks, a status query after each of the first four

  waits_.clear();
  // Three bytes fit in one chunk, so the failing chunk is also the last one and the text must warn
  // that the video may exist.
  MemorySource last(text_of(3));
  const auto stopped = upload(last);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(to_text(stopped.error()),
            "YouTube refused: YouTube stopped answering while the video was going up. It may already have it: check "
            "YouTube Studio before sending it again");
}

TEST_F(YoutubeUploadTest, AnUnreadableEndIsConfirmedFromTheSessionsStatus) {
  session_.on_put([](FakeUploadSession& s, const FakeRequest& r, int n) -> std::optional<FakeReply> {
    if (n == 1) {
      (void)s.own_answer(r);
      // The chunk is stored and answered as a success, but the id can't be read, so the status is
      // asked. The first query fails, and the second gives the id after one wait.
      return FakeReply::json(200, "not json");
    }
    if (n == 2) return FakeReply::json(500, "{}");
    return std::nullopt;
  });
  MemorySource source(text_of(3));
  EXPECT_EQ(upload(source), std::string(FakeUploadSession::kVideoId));
  EXPECT_EQ(ranges(), (std::vector<std::string>{"bytes 0-2/3", "bytes */3", "bytes */3"}));
  EXPECT_EQ(waits_, Waits{seconds(2)});

  // The status never says done: the stopped-answering text after five tries.
  waits_.clear();
  session_.on_put([](FakeUploadSession& s, const FakeRequest& r, int n) -> std::optional<FakeReply> {
    if (n == 1) {
      (void)s.own_answer(r);
      return FakeReply::json(200, "");
    }
    return FakeReply::json(503, "{}");
  });
  MemorySource again(text_of(3));
  const auto stopped = upload(again);
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(to_text(stopped.error()).starts_with("YouTube refused: YouTube stopped answering"));
  // Five queries have four waits between them.
  EXPECT_EQ(waits_, (Waits{seconds(2), seconds(4), seconds(8), seconds(16)}));

  // An answer that is JSON without an id is not confirmed.
  session_.on_put([](FakeUploadSession&, const FakeRequest&, int) -> std::optional<FakeReply> {
    return FakeReply::json(200, R"({"id":7})");
  });
  MemorySource third(text_of(3));
  EXPECT_EQ(upload(third), std::unexpected(YoutubeError(YoutubeError::Unexpected{"YouTube didn't say the new video's id"})));
}

TEST_F(YoutubeUploadTest, AGoneSessionEndsTheUpload) {
  session_.on_put([](FakeUploadSession&, const FakeRequest& r, int n) -> std::optional<FakeReply> {
    if (n == 1) return FakeReply::json(502, "{}");
    // The 502 leads to a status query, and its 410 ends the upload without sending the chunk
    // again.
    if (FakeUploadSession::parse(r).status) return FakeReply::json(410, "{}");
    return std::nullopt;
  });
  MemorySource source(text_of(6));
  EXPECT_EQ(upload(source),
            std::unexpected(refused("YouTube no longer has this upload session. Start the upload again")));
  EXPECT_EQ(ranges().size(), 2u);
}

TEST_F(YoutubeUploadTest, AnUntrustedSessionAddressGetsNoToken) {
  // A second server that records its requests, so the empty list below shows that nothing went to
  // it, the token included.
  connector::testing::FakePlatform elsewhere(&fake_.authority());
  FakeReply away = FakeReply::json(200, "{}");
  away.with_header("Location", elsewhere.base() + "/upload?upload_id=x");
  session_.on_open(away);
  MemorySource source(text_of(6));
  EXPECT_EQ(upload(source),
            std::unexpected(YoutubeError(YoutubeError::Unexpected{"YouTube sent the upload somewhere unexpected"})));
  EXPECT_TRUE(elsewhere.requests().empty());
  EXPECT_TRUE(puts().empty());

  session_.on_open(FakeReply::json(200, "{}"));
  // The same source serves all three uploads, because each fails at the opening, before anything
  // is read.
  EXPECT_EQ(upload(source), std::unexpected(YoutubeError(YoutubeError::Unexpected{"YouTube didn't open an upload"})));
  session_.on_open(FakeReply::json(403, R"({"error":{"message":"uploads are off","errors":[{"reason":"forbidden"}]}})"));
  EXPECT_EQ(upload(source), std::unexpected(refused("uploads are off")));
  EXPECT_TRUE(puts().empty());
}

TEST_F(YoutubeUploadTest, AnEmptyShorterOrUnreadableFileIsRefused) {
  MemorySource empty("");
  EXPECT_EQ(upload(empty), std::unexpected(refused("that file is empty")));
  // The size is checked before the session is opened.
  EXPECT_TRUE(fake_.requests().empty());

  MemorySource shorter(text_of(10));
  // The second read asks for 4 bytes at offset 4, but 6 are left in all, so it gets 2. The chunk
  // isn't sent, and the first range stays the only one.
  shorter.shrink_to = 6;
  shorter.shrink_on_read = 2;
  EXPECT_EQ(upload(shorter), std::unexpected(refused("the file changed while it was being sent")));
  EXPECT_EQ(ranges(), std::vector<std::string>{"bytes 0-3/10"});

  MemorySource broken(text_of(10));
  // The first read fails, after the session was opened.
  broken.fail_on_read = 1;
  EXPECT_EQ(upload(broken), std::unexpected(refused("the file couldn't be read: disk gone")));
}

TEST_F(YoutubeUploadTest, TheConnectorSendsEightMebibyteChunks) {
  YoutubeConnector yt(api_, std::make_shared<LiveCell>());
  // One byte over the chunk size makes a second chunk of a single byte, which shows where the
  // first one ends.
  auto source = std::make_shared<MemorySource>(text_of(kUploadChunkBytes + 1));
  std::vector<std::uint64_t> held;
  auto id = runner_.run(yt.upload_video(source, details_, [&](std::uint64_t h, std::uint64_t) { held.push_back(h); }));
  ASSERT_TRUE(id) << core::connector_error_text(id.error());
  EXPECT_EQ(*id, FakeUploadSession::kVideoId);
  EXPECT_EQ(ranges(), (std::vector<std::string>{"bytes 0-8388607/8388609", "bytes 8388608-8388608/8388609"}));
  EXPECT_EQ(held, (std::vector<std::uint64_t>{0, kUploadChunkBytes, kUploadChunkBytes + 1}));
  EXPECT_EQ(session_.held().size(), kUploadChunkBytes + 1);

  // An empty progress callback is allowed. The refusal arrives as a connector error with YouTube's
  // prefix.
  auto empty = runner_.run(yt.upload_video(std::make_shared<MemorySource>(""), details_, nullptr));
  ASSERT_FALSE(empty);
  EXPECT_EQ(core::connector_error_text(empty.error()), "YouTube refused: that file is empty");
}

}  // namespace
}  // namespace corvalith::youtube
