/*
 * Sends requests straight into the finished application router and checks the answers of its
 * layers: Host check, interface pages, API authentication, media files, overlay pages and the
 * alert sandbox. The fixture builds a new state and router for each test, with two small API
 * routes standing for the API tables. A test makes a request, hands it to call() and reads status,
 * headers and body. Rate limits and the key audit last through a test, so in the API key tests the
 * order and number of calls matter.
 */
#include "server/routes/app_router.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "base/json/json.hpp"
#include "engine/designs/builtin_designs.hpp"
#include "engine/testing/test_engine.hpp"
#include "server/access/auth.hpp"
#include "server/pages/media_files.hpp"
#include "server/http/call_fixture.hpp"
#include "store/tables/access/api_keys.hpp"
#include "store/tables/design/media.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::server {
namespace {

using testing::body_text;
using testing::request;

// The body names the caller, so a test can tell how the request got in: by the API key's name if
// the request carries a key, otherwise by "session".
async::Task<Response> status_ok(Request& r) {
  std::string who = r.api_key ? r.api_key->name : "session";
  co_return Response::text(200, "application/json", "{\"who\":\"" + who + "\"}");
}

// Owns the state, the session token and the router the tests share. The router can only be built
// once the engine exists, so all of it is put together in SetUp rather than in a constructor.
class AppRouterTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The origin listed here is the one the CORS test expects to be let in. The port is the one
    // the tests use in their own Host and Origin values.
    state_.config = ServerConfig{{"http://dev.example:5173"}, 47820, false};
    state_.key_limiter = std::make_shared<RateLimiter>(kApiKeyRequestLimit, kRateWindow);
    state_.engine = engine_;
    state_.shared = std::make_shared<ServerShared>(token_);
    // An empty address list keeps the results independent of the network of the computer the tests
    // run on.
    state_.local_addresses = [] { return std::vector<std::string>{}; };
    state_.builtin_designs = std::make_shared<BuiltinDesigns>();
    ApiTables tables;
    ASSERT_TRUE(tables.api.route("GET", "/status", status_ok));
    // The real media handler sits behind a route here, so the media test passes through
    // authentication too. The parameter can be dereferenced because the route's path names {id}.
    ASSERT_TRUE(tables.api.route("GET", "/media/{id}", [this](Request& r) {
      return serve_media_file(engine_, *r.param("id"), r.headers);
    }));
    // Each path counts as its own template, unlike closed_access_rules(), under which every path
    // is "/(unknown)".
    tables.rules.route_template = [](std::string_view p) { return std::string(p); };
    // Keys may only GET, and only if their first scope is ReadOnly. The empty check has to come
    // before front(), which is undefined on an empty span.
    tables.rules.key_scope_allows = [](std::span<const core::ApiKeyScope> scopes, std::string_view method,
                                       std::string_view) {
      return method == "GET" && !scopes.empty() && scopes.front() == core::ApiKeyScope::ReadOnly;
    };
    // The rules are copied into the state before the tables are moved into the router. After the
    // move, tables must not be read again.
    state_.rules = std::make_shared<const ApiAccessRules>(tables.rules);
    auto built = build_app_router(state_, std::move(tables));
    ASSERT_TRUE(built) << built.error().message;
    router_ = std::make_unique<Router>(std::move(*built));
  }

  Response call(Request r) { return testing::call(runtime_.executor(), *router_, std::move(r)); }
  // Adds a loopback peer to the plain request, as API keys are refused from other computers. Tests
  // of other peers overwrite it afterwards.
  Request api(std::string method, std::string target) {
    Request r = request(std::move(method), std::move(target));
    r.peer = PeerAddress::v4_address({127, 0, 0, 1}, 50000);
    return r;
  }
  // Stores a key the way the server looks it up: only its SHA-256 hash and a short display form go
  // to the store, and the key itself is just returned. The display form is the first 15
  // characters, the 7 of "qx_key_" and 8 random ones, followed by dots.
  std::string add_key(std::vector<core::ApiKeyScope> scopes, std::optional<std::int64_t> expires = std::nullopt) {
    const std::string key = "qx_key_" + random_hex_token(32);
    const std::string hash = store::sha256_hex({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
    auto made = store::create_api_key(engine_->store(), random_hex_token(8), "bot", key.substr(0, 15) + "...", hash,
                                      scopes, expires);
    EXPECT_TRUE(made);
    return key;
  }
  // A body that isn't JSON gives "(no json)", so a wrong kind of answer shows up as a failed
  // comparison.
  std::string error_code(const Response& r) {
    auto v = json::parse_value(body_text(r));
    return v ? (*v)["error"]["code"].get<std::string>() : "(no json)";
  }

  // SetUp hands this same token to ServerShared, which is why requests carrying it count as a
  // signed-in session.
  std::string token_ = random_hex_token(32);
  ServerState state_;
  std::unique_ptr<Router> router_;
};

// The targets cover an interface page, an API route, an unknown API path, an overlay socket and a
// path that leads nowhere. All get the same 403. Without a token /api/v1/status would otherwise
// answer 401, so the Host check runs ahead of authentication and of route matching.
TEST_F(AppRouterTest, HostCheckComesBeforeEverything) {
  for (std::string target : {"/app/", "/api/v1/status", "/api/v1/nothing", "/o/abc/ws", "/nope"}) {
    Response r = call(request("GET", target, "evil.example:47820"));
    EXPECT_EQ(r.status, 403u) << target;
    EXPECT_EQ(body_text(r),
              R"({"error":{"code":"forbidden","hint":"Open it at http://127.0.0.1, or turn on LAN access in Settings.","message":"This address isn't allowed to reach Corvalith."}})");
  }
}

// A path below /app/ that is no file gets the index page, so the interface can route it itself.
// Missing files below /app/assets/ get an empty 404 instead, since a page in place of a script
// would only confuse the browser.
TEST_F(AppRouterTest, PagesOfTheInterface) {
  EXPECT_EQ(*call(request("GET", "/")).headers.find("location"), "/app/");
  EXPECT_EQ(call(request("GET", "/")).status, 307u);
  EXPECT_EQ(call(request("GET", "/app")).status, 308u);
  Response index = call(request("GET", "/app/"));
  EXPECT_EQ(index.status, 200u);
  EXPECT_NE(body_text(index).find("Corvalith"), std::string::npos);
  EXPECT_EQ(*index.headers.find("cache-control"), "no-cache");
  EXPECT_TRUE(index.headers.find("content-security-policy")->starts_with("default-src 'self'"));
  EXPECT_EQ(body_text(call(request("GET", "/app/settings/accounts"))), body_text(index)) << "an application route";
  EXPECT_EQ(call(request("GET", "/app/assets/missing-1234.js")).status, 404u);
  EXPECT_EQ(body_text(call(request("GET", "/app/assets/missing-1234.js"))), "");
  // Encoded dots, slashes and backslashes may end either as a 404 or as an ordinary application
  // route with the index page. Any other body would mean that a different file was served.
  for (std::string hostile : {"/app/..%2f..%2fetc%2fpasswd", "/app/%2e%2e/%2e%2e/etc/passwd", "/app/..\\index.html",
                              "/app/%5c..%5cindex.html", "/app//index.html"}) {
    Response r = call(request("GET", hostile));
    EXPECT_TRUE(r.status == 404 || body_text(r) == body_text(index)) << hostile;
  }
  Response post = call(request("POST", "/app/"));
  EXPECT_EQ(post.status, 405u);
  EXPECT_EQ(*post.headers.find("allow"), "GET,HEAD");
  EXPECT_EQ(call(request("GET", "/elsewhere")).status, 404u);
  EXPECT_EQ(body_text(call(request("GET", "/elsewhere"))), "");
}

// A token counts from the Authorization header, or from ?session= on a GET. Authentication comes
// before route matching, so an unknown API path answers 401 without a token and 404 with one.
TEST_F(AppRouterTest, SessionTokensFromTheHeaderOrAGetQuery) {
  EXPECT_EQ(error_code(call(api("GET", "/api/v1/status"))), "unauthorized");
  Request bearer = api("GET", "/api/v1/status");
  // The extra space before the token and the one after it are ignored.
  bearer.headers.add("Authorization", "Bearer  " + token_ + " ");
  EXPECT_EQ(call(std::move(bearer)).status, 200u);
  EXPECT_EQ(call(api("GET", "/api/v1/status?session=" + token_)).status, 200u);
  EXPECT_EQ(call(api("POST", "/api/v1/status?session=" + token_)).status, 401u) << "query tokens are for GET only";
  // The scheme is compared with its case: "bearer" in lower case isn't accepted.
  Request lower = api("GET", "/api/v1/status");
  lower.headers.add("Authorization", "bearer " + token_);
  EXPECT_EQ(call(std::move(lower)).status, 401u);
  Request blank = api("GET", "/api/v1/status?session=" + token_);
  blank.headers.add("Authorization", "Bearer    ");
  EXPECT_EQ(call(std::move(blank)).status, 200u) << "an empty bearer falls back to the query";
  // The 404 is the proof here: the request passed authentication without a token and only then
  // found no pairing route in these tables.
  EXPECT_EQ(call(api("GET", "/api/v1/session/pair")).status, 404u) << "pairing needs no token";
  Response unknown = call(api("GET", "/api/v1/no/such/route?session=" + token_));
  EXPECT_EQ(unknown.status, 404u);
  EXPECT_EQ(body_text(unknown), R"({"error":{"code":"no_route","hint":null,"message":"There's no such API route."}})");
  EXPECT_EQ(call(api("GET", "/api/v1/no/such/route")).status, 401u) << "authenticated before the fallback";
}

// The preflight is answered without a token and for a path that has no route, so the origin rule
// decides before both. The refused answer must carry no CORS header, or the foreign page could
// read it.
TEST_F(AppRouterTest, OriginRuleAndCorsForTheDevelopmentPage) {
  Request preflight = api("OPTIONS", "/api/v1/anything");
  preflight.headers.add("Origin", "http://dev.example:5173");
  Response ok = call(std::move(preflight));
  EXPECT_EQ(ok.status, 204u);
  EXPECT_EQ(*ok.headers.find("access-control-allow-origin"), "http://dev.example:5173");
  Request foreign = api("OPTIONS", "/api/v1/anything");
  foreign.headers.add("Origin", "http://evil.example");
  Response refused = call(std::move(foreign));
  EXPECT_EQ(refused.status, 403u);
  EXPECT_NE(body_text(refused).find("Requests from other websites aren't allowed."), std::string::npos);
  EXPECT_FALSE(refused.headers.contains("access-control-allow-origin"));
  Request own = api("GET", "/api/v1/status?session=" + token_);
  own.headers.add("Origin", "http://127.0.0.1:47820");
  Response page = call(std::move(own));
  EXPECT_EQ(page.status, 200u);
  EXPECT_FALSE(page.headers.contains("access-control-allow-origin")) << "the page's own origin needs no CORS";
}

// Each call with the key may use up one of its 120 requests, so adding or removing a call here
// shifts the remaining counts, the loop below and the audit total.
TEST_F(AppRouterTest, ApiKeysTheirPlaceLimitsAndScopes) {
  const std::string key = add_key({core::ApiKeyScope::ReadOnly});
  auto with_key = [&](std::string method, std::string target) {
    Request r = api(std::move(method), std::move(target));
    r.headers.add("Authorization", "Bearer " + key);
    return r;
  };
  Response ok = call(with_key("GET", "/api/v1/status"));
  EXPECT_EQ(ok.status, 200u);
  EXPECT_EQ(body_text(ok), R"({"who":"bot"})");
  EXPECT_EQ(*ok.headers.find("x-ratelimit-remaining"), "119");
  Response scoped = call(with_key("POST", "/api/v1/status"));
  EXPECT_EQ(scoped.status, 403u);
  EXPECT_NE(body_text(scoped).find("This API key does not have permission for POST /status."), std::string::npos);
  EXPECT_EQ(*scoped.headers.find("x-ratelimit-remaining"), "118") << "a refusal for scope still counts";

  Request web = with_key("GET", "/api/v1/status");
  web.headers.add("Origin", "http://127.0.0.1:47820");
  EXPECT_NE(body_text(call(std::move(web))).find("An API key can't be used from a web page."), std::string::npos);
  Request lan = with_key("GET", "/api/v1/status");
  lan.peer = PeerAddress::v4_address({192, 168, 1, 20}, 50000);
  EXPECT_NE(body_text(call(std::move(lan))).find("API keys only work from this computer."), std::string::npos);
  Request mapped = with_key("GET", "/api/v1/status");
  mapped.peer = PeerAddress{};
  mapped.peer->v6 = true;
  mapped.peer->bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 9};
  EXPECT_EQ(call(std::move(mapped)).status, 200u);

  // A 404 rather than a 401 shows that the key layer let the request pass on to the router, where
  // these tables have no live route.
  EXPECT_EQ(call(with_key("GET", "/api/v1/live")).status, 404u) << "the live socket checks keys itself";
  Request query_key = api("GET", "/api/v1/status?key=" + key);
  EXPECT_EQ(call(std::move(query_key)).status, 401u) << "?key= counts on /live only";

  // Three requests have counted so far: the first GET, the POST refused for its scope and the one
  // from the mapped address. With these 117 the 120 are used up, and the next call is the 121st.
  for (int k = 0; k < 117; ++k) (void)call(with_key("GET", "/api/v1/status"));
  Response limited = call(with_key("GET", "/api/v1/status"));
  EXPECT_EQ(limited.status, 429u);
  EXPECT_EQ(*limited.headers.find("x-ratelimit-remaining"), "0");
  // The exact wait depends on how much of the window has passed, so only the lower bound is
  // checked.
  EXPECT_GE(std::stoi(*limited.headers.find("retry-after")), 1);

  auto audit = store::list_api_key_audit(engine_->store(), 500);
  ASSERT_TRUE(audit);
  EXPECT_EQ(audit->size(), 121u) << "120 answered, one 429 audited";
}

TEST_F(AppRouterTest, WrongKeysLockTheirAddressOut) {
  auto attempt = [&](std::array<std::uint8_t, 4> ip, std::string key) {
    Request r = api("GET", "/api/v1/status");
    r.peer = PeerAddress::v4_address(ip, 40000);
    r.headers.add("Authorization", "Bearer " + key);
    return call(std::move(r));
  };
  const std::string good = add_key({core::ApiKeyScope::ReadOnly});
  const std::string expired = add_key({core::ApiKeyScope::ReadOnly}, 1);  // long expired
  EXPECT_EQ(attempt({127, 0, 0, 7}, expired).status, 401u);
  for (int k = 0; k < 19; ++k) EXPECT_EQ(attempt({127, 0, 0, 7}, "qx_key_" + std::string(64, 'a')).status, 401u);
  Response locked = attempt({127, 0, 0, 7}, good);
  EXPECT_EQ(locked.status, 429u);
  EXPECT_EQ(*locked.headers.find("retry-after"), "60");
  EXPECT_EQ(attempt({127, 0, 0, 8}, good).status, 200u) << "another address is not locked";
}

TEST_F(AppRouterTest, MediaFilesWithRangesAndLockedDownHeaders) {
  // The eight bytes of the PNG signature replace the first eight zeros, so the size stays at 1000
  // and the ranges below can be worked out from it.
  std::string content(1000, '\0');
  content.replace(0, 8, "\x89PNG\r\n\x1a\n");
  auto stored = store::store_media_file(engine_->store(), "dot.png",
                                        {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, false);
  ASSERT_TRUE(stored) << store::to_text(stored.error());
  auto fetch = [&](std::optional<std::string> range, std::string id) {
    Request r = api("GET", "/api/v1/media/" + id + "?session=" + token_);
    if (range) r.headers.add("Range", *range);
    return call(std::move(r));
  };
  Response whole = fetch(std::nullopt, stored->id);
  ASSERT_EQ(whole.status, 200u) << body_text(whole);
  // The body is a FileBody with a length, not a string of the content. std::get throws if the
  // handler answers with another kind of body.
  EXPECT_EQ(std::get<FileBody>(whole.body).length, 1000u);
  EXPECT_EQ(*whole.headers.find("content-security-policy"), "default-src 'none'; sandbox");
  EXPECT_EQ(*whole.headers.find("cache-control"), "private, max-age=3600");
  EXPECT_EQ(*whole.headers.find("x-content-type-options"), "nosniff");
  struct Case {
    std::string range;
    unsigned status;
    std::string content_range;
  };
  // The last byte is 999. An end past it is cut back, so 500-2000 gives 500-999. A suffix counts
  // from the end: -100 starts at 1000 - 100 = 900, and -5000 gives the whole file. An empty
  // suffix, a start at 1000, several ranges and malformed text get 416, with only the size in
  // Content-Range.
  const Case cases[] = {
      {"bytes=0-", 206, "bytes 0-999/1000"},     {"bytes=500-2000", 206, "bytes 500-999/1000"},
      {"bytes=-100", 206, "bytes 900-999/1000"}, {"bytes=-5000", 206, "bytes 0-999/1000"},
      {"bytes=-0", 416, "bytes */1000"},         {"bytes=1000-", 416, "bytes */1000"},
      {"bytes=0-1,3-4", 416, "bytes */1000"},    {"bytes=\x01-", 416, "bytes */1000"},
  };
  for (const auto& c : cases) {
    Response r = fetch(c.range, stored->id);
    EXPECT_EQ(r.status, c.status) << c.range;
    EXPECT_EQ(*r.headers.find("content-range"), c.content_range) << c.range;
    if (c.status == 416) {
      EXPECT_FALSE(r.headers.contains("content-security-policy"));
    }
  }
  EXPECT_EQ(error_code(fetch(std::nullopt, "no-such-id")), "not_found");
  // An id that would lead out of the media folder is answered like any unknown id.
  EXPECT_EQ(error_code(fetch(std::nullopt, "..%2F..%2Fengine.db")), "not_found");
  // Only the file is removed and its row stays, so the handler has to cope with a row whose file
  // is gone.
  std::filesystem::remove(store::media_folder(engine_->store()) / stored->id);
  EXPECT_EQ(error_code(fetch(std::nullopt, stored->id)), "not_found") << "the file went from the folder";
  // The test writes no file for this row, yet the answer is unsupported_media and not not_found:
  // the type is judged before the file is looked for.
  ASSERT_TRUE(store::insert_media_row(engine_->store(), {"svg1", "image", "x.svg", "image/svg+xml", 5, "0", 0}));
  EXPECT_EQ(error_code(fetch(std::nullopt, "svg1")), "unsupported_media");
}

TEST_F(AppRouterTest, OverlayPagesByTheirToken) {
  auto overlay = store::create_overlay(engine_->store(), "Main", core::OverlayPreset{});
  ASSERT_TRUE(overlay) << store::to_text(overlay.error());
  const std::string t = overlay->token;
  // The redirect to the form with a slash keeps only characters a token can have. With a token
  // starting 12ab, /o/x12ab-z goes to /o/12ab/, and zz leaves nothing at all.
  Response redirect = call(request("GET", "/o/x" + t.substr(0, 4) + "-z"));
  EXPECT_EQ(redirect.status, 308u);
  EXPECT_EQ(*redirect.headers.find("location"), "/o/" + t.substr(0, 4) + "/");
  EXPECT_EQ(*call(request("GET", "/o/zz")).headers.find("location"), "/o//");
  Response page = call(request("GET", "/o/" + t + "/"));
  ASSERT_EQ(page.status, 200u);
  EXPECT_NE(page.headers.find("content-security-policy")->find("sandbox allow-scripts"), std::string::npos);
  EXPECT_EQ(call(request("GET", "/o/" + t + "/assets/overlay.js")).status, 200u);
  // No overlay has this token. Its page explains that to the person who opened it, while an asset
  // under it gets an empty 404.
  Response gone = call(request("GET", "/o/" + std::string(32, 'a') + "/"));
  EXPECT_EQ(gone.status, 404u);
  EXPECT_EQ(body_text(gone), "This overlay URL doesn't exist anymore. Copy it again from Corvalith.");
  EXPECT_EQ(call(request("GET", "/o/" + std::string(32, 'a') + "/assets/overlay.js")).status, 404u);
  EXPECT_EQ(body_text(call(request("GET", "/o/" + std::string(32, 'a') + "/assets/overlay.js"))), "");
}

// Two calls must give different policies, because a nonce that repeats could be known beforehand.
// The nonce in the header must also be the one on the script element, or the browser won't run the
// script.
TEST_F(AppRouterTest, AlertSandboxHasAFreshNonceAndClosedScript) {
  Response a = call(request("GET", "/alert-sandbox"));
  Response b = call(request("GET", "/alert-sandbox"));
  ASSERT_EQ(a.status, 200u);
  const std::string policy_a = *a.headers.find("content-security-policy");
  const std::string policy_b = *b.headers.find("content-security-policy");
  EXPECT_NE(policy_a, policy_b);
  // Skips the 7 characters of 'nonce- with its opening quote, to reach the 32 characters of the
  // nonce.
  const auto at = policy_a.find("'nonce-") + 7;
  const std::string nonce = policy_a.substr(at, 32);
  EXPECT_NE(body_text(a).find("<script nonce=\"" + nonce + "\">"), std::string::npos);
  EXPECT_NE(policy_a.find("connect-src 'none'"), std::string::npos);
  EXPECT_NE(policy_a.find("sandbox allow-scripts"), std::string::npos);
  EXPECT_EQ(*a.headers.find("cache-control"), "no-store");
  const std::string page = body_text(a);
  // HTML ends a script at the first "</script", even inside a string. First and last match being
  // the same place means that nothing embedded closes the element early.
  EXPECT_EQ(page.find("</script"), page.rfind("</script")) << "only the script element's own end";
  EXPECT_TRUE(page.starts_with("<!doctype html><meta charset=\"utf-8\">"));
}

}  // namespace
}  // namespace corvalith::server
