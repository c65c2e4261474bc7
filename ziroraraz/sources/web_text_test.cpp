/*
 * Tests the web text source from its separate steps up to a running feed. The address, path,
 * template and result tests need no network; the fetcher and worker tests talk to a small loopback
 * server. The installed fetcher and the result map outlive a single test, so tests that install a
 * fetcher clear it at the end, and the test of the result limit counts on starting with an empty
 * map.
 */
#include "ziroraraz/sources/web_text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "base/testing/loopback_http.hpp"

namespace corvalith::ziroraraz {
namespace {

TEST(WebText, ChecksTheAddressBeforeAnyFetch) {
  // Echoes its argument, so a case that reaches the fetcher shows exactly what was passed on,
  // outer spaces included.
  install_web_fetcher([](const std::string& a) -> std::expected<std::string, std::string> { return "got " + a; });
  struct Case {
    const char* address;
    const char* want;
  };
  const Case cases[] = {
      {"  HTTPS://example.com/n  ", "got   HTTPS://example.com/n  "},
      {"https://", "add an address to read from"},
      {"http:///", "add an address to read from"},
      {"   ", "add an address to read from"},
      {"https://?x", "that isn't a web address (it starts with https://)"},
      {"https://:80", "that isn't a web address (it starts with https://)"},
      {"https://exa mple.com", "that isn't a web address (it starts with https://)"},
      {"file:///etc/passwd", "that isn't a web address (it starts with https://)"},
      {"ftp://example.com/", "that isn't a web address (it starts with https://)"},
  };
  for (const auto& c : cases) {
    const auto r = fetch_web_text(c.address);
    // Success and failure share one column of expected text, since an echoed address can't be
    // mistaken for a message.
    EXPECT_EQ(r ? *r : r.error(), c.want) << c.address;
  }
  install_web_fetcher({});
  EXPECT_EQ(fetch_web_text("https://example.com").error(), "this app can't read web addresses");
}

TEST(WebText, PicksTheValueByItsPath) {
  const std::string body = R"({"a":{"b":[10,20]},"s":"hi"})";
  struct Case {
    const char* path;
    std::optional<std::string> want;
  };
  // "a.b.2" is one past the end of a two-item array, "s.x" tries to go into a string, and "A"
  // fails because keys are matched by case.
  const Case cases[] = {{"$.a.b.1", "20"},         {"a.b.[1]", "20"}, {"a.b.2", std::nullopt},
                        {"a.b.-1", std::nullopt},  {"a", R"({"b":[10,20]})"}, {".s", "hi"},
                        {"s.x", std::nullopt},     {"A", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(extract_web_value(body, c.path), c.want) << c.path;
  EXPECT_EQ(extract_web_value(R"("just words")", ""), "just words");
  EXPECT_EQ(extract_web_value("  plain words\n", ""), "plain words");
  EXPECT_EQ(extract_web_value("not json", "a"), std::nullopt);
  EXPECT_EQ(extract_web_value(std::string(400, 'x'), "")->size(), 300U);
  // 300 two-byte letters make 600 bytes; a cut made by bytes would lose half of them.
  std::string letters;
  for (int i = 0; i < 300; ++i) letters += "\xC3\xA9";
  EXPECT_EQ(extract_web_value(letters, ""), letters);
  EXPECT_EQ(apply_web_template("{} of {}", "3"), "3 of {}");
  EXPECT_EQ(apply_web_template("followers: ", "12"), "followers: 12");
}

TEST(WebText, KeepsAtMost256ResultsDroppingTheOldest) {
  // Fills the map to its limit with times 1000 to 1255, which makes entry 0 the oldest.
  for (int i = 0; i < 256; ++i) record_web_text_result("https://h/" + std::to_string(i), "", std::string("v"), 1000 + i);
  record_web_text_result("https://h/5", "", std::unexpected(std::string("down")), 5000);  // known: replaced only
  // Entry 0 is still there because the update of entry 5 added no key and so pushed nothing out.
  EXPECT_TRUE(web_text_result("https://h/0", ""));
  record_web_text_result("https://h/new", "", std::string("n"), 6000);
  EXPECT_FALSE(web_text_result("https://h/0", ""));  // the oldest went
  const auto kept = web_text_result("https://h/5", "");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text, "v");  // the last value stays beside the failure
  EXPECT_EQ(kept->error, "down");
}

// A loopback server that gives every request the same answer, at ".../n".
struct TinyServer {
  explicit TinyServer(std::function<std::string()> answer)
      : server([answer = std::move(answer)](const std::string&) { return answer(); }) {}
  std::string url() const { return server.url("/n"); }
  base::testing::LoopbackHttp server;
};

// Content-Length is taken from the body, so the client knows where the answer ends.
std::string ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(WebText, TheFetcherReadsOnlyHttpWithinItsLimits) {
  // Limits small enough to reach quickly: the 4096-byte body passes 1024 bytes, and the 900 ms
  // pause outlasts 500 ms.
  const auto fetch = bounded_web_fetcher(std::chrono::milliseconds(500), 1024);
  TinyServer good([] { return ok(R"({"n":42})"); });
  EXPECT_EQ(fetch(good.url()), R"({"n":42})");
  TinyServer big([] { return ok(std::string(4096, 'x')); });
  EXPECT_EQ(fetch(big.url()).error(), "the answer is over 1 KB: point at something smaller");
  TinyServer slow([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    return ok("late");
  });
  EXPECT_EQ(fetch(slow.url()).error(), "the address didn't answer in time");
  // The first address is plain http, so it is the redirect to a file that must be refused.
  TinyServer elsewhere([] { return std::string("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"); });
  const auto moved = fetch(elsewhere.url());
  ASSERT_FALSE(moved);
  // The rest of the message is curl's own wording, so only the beginning is compared.
  EXPECT_TRUE(moved.error().starts_with("the address couldn't be read (")) << moved.error();
  TinyServer missing([] { return std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"); });
  EXPECT_EQ(fetch(missing.url()).error(), "the address answered 404");
}

// Takes one value through the whole path: served as JSON, picked by "count", framed as "7 subs",
// drawn and handed out by the feed.
TEST(WebText, TheWorkerDrawsTheValueAndRecordsIt) {
  TinyServer server([] { return ok(R"({"count":7})"); });
  install_web_fetcher(bounded_web_fetcher());
  spec::WebText spec;
  spec.url = server.url();
  spec.path = "count";
  spec.words = "{} subs";
  spec.style.face = "DejaVu Sans";
  spec.style.size = 20;
  auto feed = web_text_feed(spec, new_text_renderer(std::nullopt));
  std::optional<SourcePicture> picture;
  // The worker runs on its own thread, so the picture is polled for, with up to 300 pauses of 10
  // ms, about 3 seconds.
  for (int i = 0; i < 300 && !picture; ++i) {
    picture = feed->take_picture(0);
    if (!picture) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(picture);
  EXPECT_GT(std::get<RgbaPicture>(*picture).width, 40U);
  // Needs no wait of its own: the worker records a result before it publishes the picture.
  const auto result = web_text_result(spec.url, "count");
  ASSERT_TRUE(result);
  // The recorded text is the bare value, without the template's words.
  EXPECT_EQ(result->text, "7");
  EXPECT_FALSE(result->error);
  install_web_fetcher({});
}

}  // namespace
}  // namespace corvalith::ziroraraz
