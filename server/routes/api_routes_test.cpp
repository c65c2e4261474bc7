/*
 * Checks the route table through a router in which each row's handler answers with its own method
 * and path, so a reply shows which row matched. The fixture builds that router and a small runtime
 * for every test that uses it. The plain tests further down bind a few handlers by hand, or ask
 * the table's lookup functions without a router.
 */
#include "server/routes/api_routes.hpp"

#include <gtest/gtest.h>

#include <set>

#include "base/async/runtime.hpp"
#include "server/routes/api_router.hpp"
#include "server/http/call_fixture.hpp"

namespace corvalith::server {
namespace {

using core::ApiKeyScope;

async::Task<Response> say(std::string text) { co_return Response::text(200, "text/plain", std::move(text)); }

// Every row bound to a handler that names its row.
Router full_table() {
  // The upload routes are merged back in, so requests reach them as they do the others. The
  // sockets router is left empty.
  std::vector<RouteHandler> handlers;
  for (const ApiRoute& r : api_route_table()) {
    std::string name = std::string(r.method) + " " + std::string(r.path);
    // The name is captured by value, because the handler runs long after this loop's string is
    // gone.
    handlers.push_back({r.method, r.path, [name](Request&) { return say(name); }});
  }
  auto tables = build_api_tables(std::move(handlers), Router{});
  EXPECT_TRUE(tables) << (tables ? "" : tables.error().message);
  Router api = std::move(tables->api);
  EXPECT_TRUE(api.merge(std::move(tables->uploads)));
  return api;
}

class ApiRoutesTest : public ::testing::Test {
 protected:
  // Sends from a loopback peer, so clips rows answer too instead of meeting their guard.
  Response get(std::string method, std::string path) {
    auto r = testing::request(std::move(method), std::move(path));
    r.peer = PeerAddress::v4_address({127, 0, 0, 1}, 5000);
    return testing::call(runtime_.executor(), table_, std::move(r));
  }
  async::Runtime runtime_{async::RuntimeOptions{.workers = 1, .blocking_threads = 1}};
  Router table_ = full_table();
};

TEST_F(ApiRoutesTest, EveryRowIsOneEndpoint) {
  // The set holds views into the route table, and insert reports false for a pair seen before,
  // which names the repeated row.
  std::set<std::pair<std::string_view, std::string_view>> seen;
  for (const ApiRoute& r : api_route_table()) {
    EXPECT_TRUE(seen.insert({r.method, r.path}).second) << r.method << " " << r.path;
  }
}

// Each case pins how a path picks its row and what a wrong method is told. The Allow list is
// compared as text, so the order of its methods matters.
TEST_F(ApiRoutesTest, LiteralsWinAndWrongMethodsAnswer405) {
  struct Case {
    std::string method;
    std::string path;
    unsigned status;
    std::string answer;  // the row that answered, or the Allow list
  };
  // A literal path hides the template beside it: GET on /designs/import gets 405 with POST, and is
  // not taken as a design called import. The search can still back out of a literal:
  // collections/current has no literal row and lands on {kind}/current. HEAD is served by the GET
  // row and is listed after it. A trailing slash or an extra segment gives 404.
  const Case cases[] = {
      {"PUT", "/commands/starter", 405, "POST"},
      {"GET", "/designs/active-alert", 200, "GET /designs/active-alert"},
      {"GET", "/designs/import", 405, "POST"},
      {"POST", "/status", 405, "GET,HEAD"},
      {"PATCH", "/overlays/abc", 405, "GET,HEAD,PUT,DELETE"},
      {"HEAD", "/status", 200, "GET /status"},
      {"GET", "/overlays/", 404, ""},
      {"DELETE", "/clips/jobs", 405, "GET,HEAD"},
      {"GET", "/clips/compile", 405, "POST"},
      {"PUT", "/autoreplies/order", 200, "PUT /autoreplies/order"},
      {"DELETE", "/autoreplies/order", 405, "PUT"},
      {"DELETE", "/plugins/catalog", 405, "GET,HEAD"},
      {"GET", "/golive/destinations", 405, "PUT,POST"},
      {"GET", "/store/assets/a/b/c", 404, ""},
      {"GET", "/media", 200, "GET /media"},
      {"POST", "/media", 200, "POST /media"},
      {"PATCH", "/studio/engine/settings", 405, "GET,HEAD,PUT"},
      {"DELETE", "/studio/engine/scenes", 405, "GET,HEAD,POST"},
      {"DELETE", "/studio/guests/invites", 405, "POST"},
      {"POST", "/studio/engine/library/collections/import", 200, "POST /studio/engine/library/{kind}/import"},
      {"POST", "/studio/engine/library/collections/overlay/import", 200,
       "POST /studio/engine/library/collections/overlay/import"},
      {"PUT", "/studio/engine/library/collections/current", 200, "PUT /studio/engine/library/{kind}/current"},
      {"GET", "/studio/engine/", 404, ""},
      {"POST", "/studio/engine/scenes/a/b/current", 404, ""},
  };
  for (const auto& c : cases) {
    Response r = get(c.method, c.path);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
    if (c.status == 405) {
      ASSERT_TRUE(r.headers.find("allow")) << c.path;
      EXPECT_EQ(*r.headers.find("allow"), c.answer) << c.method << " " << c.path;
    } else if (c.status == 200 && c.method != "HEAD") {
      // HEAD is left out here, so its case checks the status alone.
      EXPECT_EQ(testing::body_text(r), c.answer) << c.method << " " << c.path;
    }
  }
}

TEST_F(ApiRoutesTest, ClipsStayAtThisComputer) {
  // Builds a fresh request each time, so peer and remote mark can be varied separately.
  auto from = [&](PeerAddress peer, bool remote) {
    auto r = testing::request("GET", "/clips");
    r.peer = peer;
    if (remote) r.remote = RemotePrincipal{"phone", RemoteRole::Owner};
    return testing::call(runtime_.executor(), table_, std::move(r));
  };
  // This is ::1, the IPv6 loopback.
  PeerAddress v6_loopback;
  v6_loopback.v6 = true;
  v6_loopback.bytes[15] = 1;
  PeerAddress mapped;
  mapped.v6 = true;
  mapped.bytes[10] = mapped.bytes[11] = 0xff;
  mapped.bytes[12] = 127;
  mapped.bytes[15] = 1;
  for (const PeerAddress& p : {PeerAddress::v4_address({127, 0, 0, 1}, 1), v6_loopback, mapped}) {
    EXPECT_EQ(testing::body_text(from(p, false)), "GET /clips") << p.ip_text();
  }
  // Either condition is enough: the first request comes from another device without a remote mark,
  // the second has a loopback peer with one.
  for (Response r : {from(PeerAddress::v4_address({192, 168, 1, 9}, 1), false),
                     from(PeerAddress::v4_address({127, 0, 0, 1}, 1), true)}) {
    EXPECT_EQ(r.status, 403u);
    EXPECT_EQ(testing::body_text(r),
              R"({"error":{"code":"forbidden","hint":"Open Corvalith on the PC to browse, edit or send clips.","message":"Clips are managed at this computer."}})");
  }
  // From loopback this same request gets 405, as the cases above show, so the 403 proves which
  // answer comes first.
  auto lan_delete = testing::request("DELETE", "/clips/jobs");
  lan_delete.peer = PeerAddress::v4_address({192, 168, 1, 9}, 1);
  EXPECT_EQ(testing::call(runtime_.executor(), table_, std::move(lan_delete)).status, 403u)
      << "the guard runs before the 405 answer";
  EXPECT_EQ(get("GET", "/clip").status, 404u) << "other paths are not guarded";
}

TEST(ApiRouteTableTest, HandlersMustFitTheTable) {
  auto none = [](Request&) { return say(""); };
  // The first build fails because its handler fits no row, the second because two handlers fit the
  // same row. The third shows that rows may be left without a handler.
  EXPECT_FALSE(build_api_tables({{"GET", "/nowhere", none}}, Router{}));
  EXPECT_FALSE(build_api_tables({{"GET", "/status", none}, {"GET", "/status", none}}, Router{}));
  EXPECT_TRUE(build_api_tables({{"GET", "/status", none}}, Router{}));
}

TEST(ApiRouteTableTest, AMethodNotBuiltBesideBuiltOnesAnswersNoRoute) {
  async::Runtime runtime{async::RuntimeOptions{.workers = 1, .blocking_threads = 1}};
  // One handler is enough to mark /overlays as built, so its GET row is bound to the no-route
  // answer instead of being left out.
  auto tables = build_api_tables({{"POST", "/overlays", [](Request&) { return say("POST /overlays"); }}}, Router{});
  ASSERT_TRUE(tables);
  auto call = [&](std::string method) {
    return testing::call(runtime.executor(), tables->api, testing::request(std::move(method), "/overlays"));
  };
  EXPECT_EQ(testing::body_text(call("POST")), "POST /overlays");
  for (const char* unbuilt : {"GET", "HEAD"}) {
    const Response r = call(unbuilt);
    EXPECT_EQ(r.status, 404u) << unbuilt;
    // The body is compared for GET; HEAD is held to the status.
    if (std::string_view(unbuilt) == "GET") {
      EXPECT_EQ(testing::body_text(r), R"({"error":{"code":"no_route","hint":null,"message":"There's no such API route."}})");
    }
  }
  // A method the table lacks still gets 405, with every method the table has.
  const Response other = call("PATCH");
  // Allow names GET and HEAD although no handler was given for them, because the placeholder took
  // their place in the router.
  EXPECT_EQ(other.status, 405u);
  ASSERT_TRUE(other.headers.find("allow"));
  EXPECT_EQ(*other.headers.find("allow"), "GET,HEAD,POST");
}

TEST(ApiRouteTableTest, RouteTemplatesForAudits) {
  struct Case {
    std::string_view path;
    std::string_view want;
  };
  // The lookup takes the first fitting row and ignores methods, so /designs/import yields the {id}
  // template here, while the router prefers the literal. A query is cut off before matching, and a
  // trailing slash is refused rather than unknown.
  constexpr Case cases[] = {
      {"/designs/5", "/designs/{id}"},     {"/chat?since=4", "/chat"},
      {"/nothing/here", "/(unknown)"},     {"/chat/", "/(refused)"},
      {"/", "/(refused)"},                 {"/designs/import", "/designs/{id}"},
      {"/studio/engine/scenes/Intro/current", "/studio/engine/scenes/{scene}/current"},
  };
  for (const auto& c : cases) EXPECT_EQ(route_template_for_path(c.path), c.want) << c.path;
}

TEST(ApiRouteTableTest, ScopesAndPcOnlyMarksComeFromTheAccessLists) {
  // A pair that isn't in the table marks the test as failed and yields an empty row, so the
  // remaining checks still run.
  auto row = [](std::string_view method, std::string_view path) {
    for (const ApiRoute& r : api_route_table()) {
      if (r.method == method && r.path == path) return r;
    }
    ADD_FAILURE() << path;
    return ApiRoute{};
  };
  EXPECT_EQ(route_scopes(row("POST", "/studio/engine/scenes/{scene}/current")),
            std::vector<ApiKeyScope>{ApiKeyScope::StudioControl});
  // The order is part of the check, since vectors compare element by element.
  EXPECT_EQ(route_scopes(row("GET", "/live")),
            (std::vector<ApiKeyScope>{ApiKeyScope::ReadOnly, ApiKeyScope::Chat, ApiKeyScope::Alerts,
                                      ApiKeyScope::StudioControl, ApiKeyScope::GoLive}));
  // An empty list means that no key scope opens the route, so managing keys can't be done with a
  // key.
  EXPECT_TRUE(route_scopes(row("GET", "/api-keys")).empty());
  EXPECT_TRUE(route_pc_only(row("GET", "/clips")));
  EXPECT_FALSE(route_pc_only(row("GET", "/pro/history")));
  EXPECT_FALSE(route_pc_only(row("GET", "/status")));
}

}  // namespace
}  // namespace corvalith::server
