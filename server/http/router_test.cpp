/*
 * Checks the router end to end: each test builds a table from small handlers, sends requests
 * through a shared one-worker runtime and compares status, body and headers. The handlers answer
 * with a label and the captured parameters, so the body alone tells which route won and what it
 * captured. Layers leave their mark in a header instead, which shows both that they ran and in
 * which order. The order of the set-up calls is part of what is tested, since limits and layers
 * reach only what a table holds when they are applied.
 */
#include "server/http/router.hpp"

#include <gtest/gtest.h>

#include "server/http/call_fixture.hpp"

namespace corvalith::server {
namespace {

using testing::body_text;
using testing::request;

// Takes the text by value so that the coroutine frame owns it. A reference could dangle, because
// the callers pass temporaries or locals that are gone once the task has been handed back.
async::Task<Response> said(std::string text) { co_return Response::text(200, "text/plain", std::move(text)); }

// The returned lambda is no coroutine: it builds the whole text first and then hands on the task
// from said(), which needs neither the closure nor the request any more. For `/polls/7` under the
// label "poll" the text becomes "poll id=7".
Handler say(std::string what) {
  return [what](Request& r) {
    std::string text = what;
    for (const auto& [k, v] : r.params) text += " " + k + "=" + v;
    return said(text);
  };
}

class RouterTest : public ::testing::Test {
 protected:
  // Sends any method, not just GET, and gives back the finished response, so the router needs to
  // live only as long as this call.
  Response get(const Router& r, std::string method, std::string target) {
    return testing::call(runtime_.executor(), r, request(std::move(method), std::move(target)));
  }
  async::Runtime runtime_{async::RuntimeOptions{.workers = 1, .blocking_threads = 1}};
};

TEST_F(RouterTest, LiteralsWinOverParametersAndRestTakesTheTail) {
  Router r;
  ASSERT_TRUE(r.route("GET", "/o/{token}", say("redirect")));
  ASSERT_TRUE(r.route("GET", "/o/{token}/", say("index")));
  ASSERT_TRUE(r.route("GET", "/o/{token}/ws", say("socket")));
  ASSERT_TRUE(r.route("GET", "/o/{token}/{*path}", say("asset")));
  ASSERT_TRUE(r.route("GET", "/polls/current", say("current")));
  ASSERT_TRUE(r.route("GET", "/polls/{id}", say("poll")));
  struct Case {
    std::string target;
    unsigned status;
    std::string body;
  };
  // The query is no part of the captured path. `%2F` is decoded after the path has been split, so
  // it ends up inside the rest parameter, and `..` reaches the handler unresolved. `/o//` finds
  // nothing because `{token}` needs at least one character. `%zz` is a bad escape and `%ff` a good
  // one that isn't UTF-8; both give 400 rather than 404.
  const Case cases[] = {
      {"/o/abc", 200, "redirect token=abc"},
      {"/o/abc/", 200, "index token=abc"},
      {"/o/abc/ws", 200, "socket token=abc"},
      {"/o/abc/assets/a.js?x=1", 200, "asset token=abc path=assets/a.js"},
      {"/o/abc/media/%2e%2e%2Fsecret", 200, "asset token=abc path=media/../secret"},
      {"/polls/current", 200, "current"},
      {"/polls/7", 200, "poll id=7"},
      {"/o//", 404, ""},
      {"/polls", 404, ""},
      {"/o/abc/%zz", 400, "Invalid URL: the path can't be decoded"},
      {"/o/abc/%ff", 400, "Invalid URL: the path can't be decoded"},
  };
  for (const auto& c : cases) {
    Response res = get(r, "GET", c.target);
    EXPECT_EQ(res.status, c.status) << c.target;
    EXPECT_EQ(body_text(res), c.body) << c.target;
  }
}

TEST_F(RouterTest, HeadRunsGetAndOtherMethodsGet405WithAllow) {
  Router r;
  ASSERT_TRUE(r.route("GET", "/app/", say("index")));
  ASSERT_TRUE(r.route("PUT", "/things/{id}", say("put")));
  ASSERT_TRUE(r.route("DELETE", "/things/{id}", say("delete")));
  // The router leaves the body of a HEAD answer in place, as the text compared here shows.
  EXPECT_EQ(body_text(get(r, "HEAD", "/app/")), "index");
  Response post = get(r, "POST", "/app/");
  EXPECT_EQ(post.status, 405u);
  // HEAD is listed because GET is registered; at `/things/{id}` there is no GET, so neither
  // appears there.
  EXPECT_EQ(*post.headers.find("allow"), "GET,HEAD");
  EXPECT_EQ(*get(r, "GET", "/things/1").headers.find("allow"), "PUT,DELETE");
  // The parameter's name doesn't make a different path: `{id}` and `{other}` stand at the same
  // place, so the second PUT clashes.
  EXPECT_FALSE(r.route("PUT", "/things/{other}", say("again"))) << "one method twice at one path";
  EXPECT_FALSE(r.route("GET", "/x/{*rest}/y", say("bad")));
  EXPECT_FALSE(r.route("GET", "no-slash", say("bad")));
}

TEST_F(RouterTest, LayersWrapRoutes405sFallbackAndNestedTables) {
  auto tag = [](std::string name) -> Layer {
    // This lambda is a coroutine that reads `name` from its closure after the await, so the stored
    // layer must stay alive until the task ends. The header is added once the inner answer exists,
    // which puts the innermost layer's name first.
    return [name](Request& r, const Handler& next) -> async::Task<Response> {
      auto inner = next(r);
      Response res = co_await std::move(inner);
      res.headers.add("x-layer", name);
      co_return res;
    };
  };
  Router api;
  ASSERT_TRUE(api.route("GET", "/status", say("status")));
  ASSERT_TRUE(api.fallback(say("no route")));
  // Applied before nesting, so it covers only this table. The "host" layer comes after nest() and
  // route() and therefore wraps both, which gives "auth,host,".
  api.layer(tag("auth"));
  Router app;
  ASSERT_TRUE(app.nest("/api/v1", std::move(api)));
  ASSERT_TRUE(app.route("GET", "/app/", say("index")));
  app.layer(tag("host"));

  auto layers = [](const Response& r) {
    std::string out;
    for (const auto& h : r.headers.all()) {
      if (h.name == "x-layer") out += h.value + ",";
    }
    return out;
  };
  Response status = get(app, "GET", "/api/v1/status");
  EXPECT_EQ(body_text(status), "status");
  EXPECT_EQ(layers(status), "auth,host,");
  Response missing = get(app, "GET", "/api/v1/nothing/here");
  EXPECT_EQ(body_text(missing), "no route");
  EXPECT_EQ(layers(missing), "auth,host,");
  EXPECT_EQ(layers(get(app, "POST", "/api/v1/status")), "auth,host,");
  Response outside = get(app, "GET", "/nothing");
  EXPECT_EQ(outside.status, 404u);
  EXPECT_EQ(body_text(outside), "");
  EXPECT_EQ(layers(outside), "host,");
  EXPECT_EQ(get(app, "GET", "/api/v1").status, 404u) << "only paths under the prefix are the API's";
  EXPECT_EQ(layers(get(app, "GET", "/api/v1")), "host,");
}

TEST_F(RouterTest, BodyLimitsBelongToTheRoutesPresentWhenSet) {
  auto limit_of = [](Request& r) { return said(std::to_string(r.body_limit)); };
  Router api;
  ASSERT_TRUE(api.route("POST", "/goals", limit_of));
  api.limit_bodies(1'048'576);
  Router uploads;
  ASSERT_TRUE(uploads.route("POST", "/media", limit_of));
  uploads.limit_bodies(52'494'336);
  // Each table got its limit before the merge. Setting one afterwards would overwrite the limits
  // of both routes.
  ASSERT_TRUE(api.merge(std::move(uploads)));
  EXPECT_EQ(body_text(get(api, "POST", "/goals")), "1048576");
  EXPECT_EQ(body_text(get(api, "POST", "/media")), "52494336");
  Router with_fallback;
  ASSERT_TRUE(with_fallback.fallback(say("a")));
  Router other;
  ASSERT_TRUE(other.fallback(say("b")));
  EXPECT_FALSE(with_fallback.merge(std::move(other)));
}

}  // namespace
}  // namespace corvalith::server
