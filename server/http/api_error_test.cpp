/*
 * Checks the path from an engine, store or connector error to the ApiError and on to the response
 * a client gets. Tables and single cases pin the status, code and text of each tested kind, while
 * the response tests compare the JSON body and the headers. The last test captures the log to show
 * that internal details end up there and not in the answer.
 */
#include "server/http/api_error.hpp"

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"

namespace corvalith::server {
namespace {

// std::get throws if the body isn't text, so a wrong kind of body fails the test instead of
// comparing as empty.
std::string body_of(const Response& r) { return std::get<std::string>(r.body); }

TEST(ApiErrorResponse, OneErrorObjectWithCodeHintMessage) {
  // The quotes in the message make sure that the body escapes them.
  Response r = api_error_response(api_error_from_engine(engine::EngineError::invalid("canvas: \"main\" or \"vertical\".")));
  EXPECT_EQ(r.status, 400u);
  EXPECT_EQ(*r.headers.find("content-type"), "application/json");
  // Comparing the exact text pins the order of the keys and the null for a missing hint.
  EXPECT_EQ(body_of(r), R"({"error":{"code":"invalid","hint":null,"message":"canvas: \"main\" or \"vertical\"."}})");
  EXPECT_FALSE(r.headers.contains("retry-after"));
}

TEST(ApiErrorResponse, RetryTimeGoesOutAsRetryAfter) {
  ApiError e = api_error(429, "rate_limited", "Too many tries. Wait a moment.");
  e.retry_after_s = 30;
  Response r = api_error_response(e);
  EXPECT_EQ(*r.headers.find("retry-after"), "30");
  // The engine's own rate limit error names no wait, so the header has to be missing rather than
  // zero.
  Response engine_limited = api_error_response(api_error_from_engine({engine::EngineError::RateLimited{"slow down"}}));
  EXPECT_EQ(engine_limited.status, 429u);
  EXPECT_FALSE(engine_limited.headers.contains("retry-after"));
}

TEST(ApiErrorFromEngine, EveryKindHasItsAnswer) {
  using EE = engine::EngineError;
  // Hints are part of some inputs but have no column here, so this table doesn't check them.
  struct Case {
    EE error;
    std::uint16_t status;
    std::string code;
    std::string message;
  };
  // The store rows show "design" and "overlay" parting into two codes for the same kind of error.
  // The last two rows lie just outside the range of statuses an action may keep, 100 to 999, and
  // so turn into 502.
  const Case cases[] = {
      {EE::unavailable("Twitch isn't connected"), 422, "unavailable", "Twitch isn't connected"},
      {EE::conflict("taken"), 409, "conflict", "taken"},
      {EE::not_found("destination"), 404, "not_found", "That destination doesn't exist."},
      {{EE::NotFoundRecord{"plugin_not_found", "No such plug-in.", "Install it."}}, 404, "plugin_not_found", "No such plug-in."},
      {{EE::Record{{engine::ErrorKind::Invalid, "odd", "Odd.", std::nullopt}}}, 400, "odd", "Odd."},
      {{EE::Record{{engine::ErrorKind::Forbidden, "no", "No.", std::nullopt}}}, 403, "no", "No."},
      {{EE::Record{{engine::ErrorKind::TooLarge, "big", "Big.", std::nullopt}}}, 413, "big", "Big."},
      {{EE::Record{{engine::ErrorKind::RateLimited, "slow", "Slow.", std::nullopt}}}, 429, "slow", "Slow."},
      {{EE::Record{{engine::ErrorKind::Internal, "odd", "Odd.", std::nullopt}}}, 500, "odd", "Odd."},
      {EE::store(store::StoreError::changed("design")), 409, "design_changed",
       "This design changed in another screen. Reload to get the latest."},
      {EE::store(store::StoreError::changed("overlay")), 409, "changed",
       "This changed in another screen. Reload to get the latest."},
      {EE::store(store::StoreError::not_found("overlay")), 404, "not_found", "That overlay doesn't exist."},
      {EE::store({store::StoreError::Pack{"That file isn't a .corvapack."}}), 415, "bad_pack",
       "That file isn't a .corvapack."},
      {EE::action(engine::key_not_saved_error()), 409, "key_not_saved", "Save your recovery key first."},
      {EE::action(engine::action_error_new(1000, "odd", "Odd.", "h")), 502, "odd", "Odd."},
      {EE::action(engine::action_error_new(99, "odd", "Odd.", "h")), 502, "odd", "Odd."},
  };
  for (const auto& c : cases) {
    // The row is const, so the converter gets a copy and may move the texts out of it.
    const ApiError e = api_error_from_engine(c.error);
    // The code is printed on a mismatch because the loop alone wouldn't tell which row failed.
    EXPECT_EQ(e.status, c.status) << c.code;
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, c.message);
  }
}

TEST(ApiErrorFromConnector, PlatformFailuresKeepTheirText) {
  using CE = core::ConnectorError;
  const ApiError slow = api_error_from_connector(CE{CE::RateLimited{core::Platform::Twitch, 0}});
  EXPECT_EQ(slow.status, 429);
  EXPECT_EQ(slow.code, "platform_rate_limited");
  EXPECT_EQ(slow.retry_after_s, 1u) << "0 seconds is told as 1";
  // A wait above the minimum of one second is passed on unchanged.
  EXPECT_EQ(api_error_from_connector(CE{CE::RateLimited{core::Platform::Twitch, 30}}).retry_after_s, 30u);
  const ApiError away = api_error_from_connector(CE{CE::NotConnected{core::Platform::Kick}});
  EXPECT_EQ(away.status, 422);
  // Compared with the connector's own text instead of a literal, so its wording can change without
  // breaking this test.
  EXPECT_EQ(away.message, core::connector_error_text(CE{CE::NotConnected{core::Platform::Kick}}));
  EXPECT_EQ(away.hint, "Connect the account in Settings → Accounts.");
  EXPECT_EQ(api_error_from_connector(CE{CE::Unreachable{core::Platform::Youtube, "timeout"}}).status, 502);
  // Refused has no handler of its own and falls to the general one, which gives no hint.
  EXPECT_EQ(api_error_from_connector(CE{CE::Refused{core::Platform::Kick, "no"}}).hint, std::nullopt);
}

TEST(ApiErrorFromEngine, InternalAndStorageDetailsOnlyReachTheLog) {
  // Has to exist before the conversions below, since they write to the log while they run.
  base::testing::LogCapture log;
  const ApiError internal = api_error_from_engine(engine::EngineError::internal("open /home/me/secret.db failed"));
  EXPECT_EQ(internal.status, 500);
  EXPECT_EQ(internal.message, "Something went wrong inside Corvalith.");
  const ApiError storage = api_error_from_engine(engine::EngineError::store(store::StoreError::database("disk I/O error")));
  EXPECT_EQ(storage.code, "storage");
  EXPECT_EQ(storage.hint, "Check there's free disk space, then try again.");
  const std::string body = std::get<std::string>(api_error_response(internal).body);
  // Searches the finished body, not just the message, so a detail slipping in through the code or
  // the hint would be found too.
  EXPECT_EQ(body.find("secret.db"), std::string::npos);
  // The detail must still be logged, or a maintainer couldn't find the cause behind the fixed
  // text.
  EXPECT_TRUE(log.contains("/home/me/secret.db"));
  EXPECT_TRUE(log.contains("disk I/O error"));
}

}  // namespace
}  // namespace corvalith::server
