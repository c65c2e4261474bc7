// Tests only: runs one request through a handler on a small runtime.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/async/runtime.hpp"
#include "server/http/router.hpp"

namespace corvalith::server::testing {

// Only the Host header is set; a test adds whatever else its handler reads.
inline Request request(std::string method, std::string target, std::string host = "127.0.0.1:47820") {
  Request r;
  r.method = std::move(method);
  r.target = std::move(target);
  r.headers.add("Host", std::move(host));
  return r;
}

// A body that is already here.
class FixedBody final : public BodySource {
 public:
  explicit FixedBody(std::string text) : text_(std::move(text)) {}
  async::Task<std::expected<std::string, BodyError>> read_all(std::uint64_t limit) override {
    // A body of exactly the limit passes. The error is the same as that of a real connection's
    // body.
    if (text_.size() > limit) co_return std::unexpected(BodyError{413, "the body is over its limit"});
    // Returns a copy, so unlike a connection's body this one can be read more than once.
    co_return text_;
  }

 private:
  std::string text_;
};

inline void set_body(Request& r, std::string text, std::string type = "application/json") {
  // The size must be taken before the next line moves the text away. An empty type leaves the
  // Content-Type header unset.
  r.content_length = text.size();
  r.body = std::make_shared<FixedBody>(std::move(text));
  if (!type.empty()) r.headers.set("Content-Type", std::move(type));
}

inline std::string body_text(const Response& r) {
  // A body that isn't text reads as empty instead of throwing.
  const auto* s = std::get_if<std::string>(&r.body);
  return s ? *s : std::string();
}

inline Response call(const async::Executor& executor, const Handler& handler, Request req) {
  // The handler comes in as a parameter, not a capture: a coroutine lambda's captures live in the
  // lambda object, not in the coroutine's frame.
  auto run = [](const Handler& h, Request r) -> async::Task<Response> {
    auto task = h(r);
    co_return co_await std::move(task);
  };
  auto out = async::block_on(executor, run(handler, std::move(req)));
  if (!out) {
    // A run that broke off is recorded as a test failure, and 599 is returned only so the caller
    // has something to look at.
    ADD_FAILURE() << out.error().message;
    return Response::empty(599);
  }
  return std::move(*out);
}

inline Response call(const async::Executor& executor, const Router& router, Request req) {
  // Capturing the router by reference holds because the call blocks until the answer is there.
  return call(executor, [&router](Request& r) { return router.handle(r); }, std::move(req));
}

}  // namespace corvalith::server::testing
