// Tests only: a fake Google for the YouTube connector: the token endpoint at
// /token and the Data API under /youtube/v3 over HTTPS, the live-chat
// streaming service over gRPC, both with one test authority, and the `Api`
// that reaches them. Answers of the streaming service are built with protoc's
// classes of the messages, so the program's own wire reading is checked
// against them.
#pragma once

#include <fmt/chrono.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/time.hpp"
#include "connector/testing/fake_platform.hpp"
#include "live_chat_stream.pb.h"
#include "youtube/testing/fake_live_chat.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube::testing {

namespace pb = ::youtube::api::v3;

using connector::testing::FakeReply;
using connector::testing::FakeRequest;

class FakeYoutube {
 public:
  FakeYoutube()
      : http_(&ca_,
              [this](const FakeRequest& r) {
                std::function<FakeReply(const FakeRequest&)> a;
                {
                  std::lock_guard lock(mutex_);
                  if (r.path() == "/token") {
                    ++token_calls;
                    // A new access token per refresh: "access-2", "access-3", ...
                    if (!token_) {
                      return FakeReply::json(200, R"({"access_token":"access-)" +
                                                      std::to_string(token_calls.load() + 1) +
                                                      R"(","expires_in":3600})");
                    }
                    a = token_;
                  } else {
                    a = api_;
                  }
                }
                return a ? a(r) : FakeReply::json(404, "{}");
              }),
        chat(ca_) {}
  ~FakeYoutube() {
    chat.stop();
    http_.stop();
  }

  std::shared_ptr<Api> api() {
    const std::string base = http_.base();
    connector::http::Client client(
        connector::http::ClientOptions{.user_agent = "Corvalith/test", .ca_bundle = ca_.bundle()});
    return std::make_shared<Api>(client,
                                 YoutubeEndpoints{base + "/auth", base + "/token", base + "/youtube/v3", chat.address()},
                                 YoutubeApp{"client-id", "client-secret"},
                                 YoutubeTokens{"access-1", "refresh-1", base::now_unix_ms() + 3'600'000},
                                 [](const YoutubeTokens&) -> std::expected<void, std::string> { return {}; });
  }
  void on_api(std::function<FakeReply(const FakeRequest&)> a) {
    std::lock_guard lock(mutex_);
    api_ = std::move(a);
  }
  void on_token(std::function<FakeReply(const FakeRequest&)> a) {
    std::lock_guard lock(mutex_);
    token_ = std::move(a);
  }
  [[nodiscard]] std::vector<FakeRequest> requests() const { return http_.requests(); }
  // "https://127.0.0.1:PORT": the token endpoint is "/token" under it, the Data API "/youtube/v3".
  [[nodiscard]] std::string base() const { return http_.base(); }
  [[nodiscard]] const connector::testing::TestAuthority& authority() const { return ca_; }

  std::atomic<int> token_calls{0};

 private:
  connector::testing::TestAuthority ca_;
  std::mutex mutex_;
  std::function<FakeReply(const FakeRequest&)> api_;
  std::function<FakeReply(const FakeRequest&)> token_;
  connector::testing::FakePlatform http_;

 public:
  FakeLiveChat chat;
};

// The bytes of one streamed answer.
inline std::string answer_bytes(const pb::LiveChatMessageListResponse& r) { return r.SerializeAsString(); }

inline pb::LiveChatMessage text_message(const std::string& id, const std::string& text,
                                        const std::string& published_at = "") {
  pb::LiveChatMessage m;
  m.set_id(id);
  auto* s = m.mutable_snippet();
  s->set_type(1);
  if (!published_at.empty()) s->set_published_at(published_at);
  s->mutable_text_message_details()->set_message_text(text);
  m.mutable_author_details()->set_display_name("Viewer " + id);
  m.mutable_author_details()->set_channel_id("UC-" + id);
  return m;
}

inline pb::LiveChatMessage poll_message(const std::string& id, std::vector<std::int64_t> tallies, bool ended) {
  pb::LiveChatMessage m;
  m.set_id(id);
  auto* s = m.mutable_snippet();
  s->set_type(20);
  auto* details = s->mutable_poll_details();
  for (const auto t : tallies) details->mutable_metadata()->add_options()->set_tally(t);
  if (ended) details->set_status(2);
  return m;
}

// An RFC 3339 text of a Unix ms time (UTC).
inline std::string rfc3339(std::int64_t unix_ms) {
  const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}Z", fmt::gmtime(seconds), unix_ms % 1000);
}

}  // namespace corvalith::youtube::testing
