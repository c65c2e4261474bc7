// Tests only: YouTube's resumable upload endpoint for the fake Google. A POST
// to /upload/youtube/v3/videos opens a session (the last one replaces the
// one before) and answers its address in Location; each PUT to that address
// is a chunk ("bytes a-b/total", kept when it starts at or before what the
// session holds) or a status query ("bytes */total"). Chunks are answered
// 308 with the Range held, and the one that completes the file 200 with the
// video's id. A test's hook may answer any PUT in its place.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connector/testing/fake_platform.hpp"

namespace corvalith::youtube::testing {

class FakeUploadSession {
 public:
  using FakeReply = connector::testing::FakeReply;
  using FakeRequest = connector::testing::FakeRequest;

  static constexpr std::string_view kOpenPath = "/upload/youtube/v3/videos";
  static constexpr std::string_view kVideoId = "vid-1";

  struct Put {
    bool status = false;  // "bytes */total"
    std::uint64_t offset = 0;
    std::uint64_t total = 0;
  };
  // The n-th PUT of the session (from 1); none: the session's own answer.
  using Hook = std::function<std::optional<FakeReply>(FakeUploadSession& s, const FakeRequest& r, int n)>;

  // `base` is the fake's own "https://127.0.0.1:port".
  explicit FakeUploadSession(std::string base) : base_(std::move(base)) {}

  // Where the session is opened; answers none for other requests.
  std::optional<FakeReply> answer(const FakeRequest& r) {
    std::lock_guard lock(mutex_);
    if (r.method == "POST" && r.path() == kOpenPath) {
      held_.clear();
      puts_ = 0;
      ++sessions_;
      if (open_reply_) return *open_reply_;
      FakeReply reply = FakeReply::json(200, "{}");
      return reply.with_header("Location", session_address());
    }
    if (r.method != "PUT" || r.path() != kOpenPath) return std::nullopt;
    const int n = ++puts_;
    if (hook_) {
      if (auto reply = hook_(*this, r, n)) return reply;
    }
    return own_answer(r);
  }

  // The session's default answer to a PUT: keeps a chunk, answers a status query.
  FakeReply own_answer(const FakeRequest& r, std::optional<std::size_t> keep_only = std::nullopt) {
    const Put put = parse(r);
    if (!put.status) {
      if (put.offset > held_.size()) return FakeReply::json(400, R"({"error":{"message":"a gap in the upload"}})");
      held_.resize(put.offset);
      held_ += keep_only ? r.body.substr(0, *keep_only) : r.body;
    }
    if (held_.size() == put.total && put.total > 0) return FakeReply::json(200, R"({"id":"vid-1","kind":"youtube#video"})");
    return holding();
  }
  // 308 with the Range the session holds (none while it holds nothing).
  FakeReply holding() const {
    FakeReply reply = FakeReply::empty(308);
    if (!held_.empty()) reply.with_header("Range", "bytes=0-" + std::to_string(held_.size() - 1));
    return reply;
  }

  static Put parse(const FakeRequest& r) {
    Put put;
    const std::string range = r.header("Content-Range").value_or("");
    const auto slash = range.find('/');
    if (slash != std::string::npos) put.total = std::stoull(range.substr(slash + 1));
    put.status = range.starts_with("bytes */");
    if (!put.status && range.starts_with("bytes ")) put.offset = std::stoull(range.substr(6));
    return put;
  }

  void on_put(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }
  void on_open(std::optional<FakeReply> reply) {
    std::lock_guard lock(mutex_);
    open_reply_ = std::move(reply);
  }
  [[nodiscard]] std::string session_address() const {
    return base_ + std::string(kOpenPath) + "?uploadType=resumable&upload_id=session-" + std::to_string(sessions_);
  }
  [[nodiscard]] std::string held() {
    std::lock_guard lock(mutex_);
    return held_;
  }

 private:
  std::string base_;
  std::mutex mutex_;
  Hook hook_;
  std::optional<FakeReply> open_reply_;
  std::string held_;  // under mutex_, as the hook runs
  int puts_ = 0;
  int sessions_ = 0;
};

}  // namespace corvalith::youtube::testing
