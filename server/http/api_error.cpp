/*
 * Turns the failures of the engine, the store and the platform connectors into ApiError, and an
 * ApiError into the HTTP response. Each converter visits the error's variant and picks a status, a
 * code and a text; an engine error that wraps a store error is passed on to the store's converter.
 * Storage and internal errors are written to the log in full and answered with a fixed text, so
 * their details don't reach the client. The status gets its last check in api_error_response, just
 * before it goes out.
 */
#include "server/http/api_error.hpp"

#include <algorithm>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/overload.hpp"
#include "engine/access/auth_limiter.hpp"

namespace corvalith::server {

namespace {

// The engine names what went wrong; the status is the server's answer to it.
std::uint16_t status_of(engine::ErrorKind kind) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a kind is added.
  switch (kind) {
    case engine::ErrorKind::Invalid: return 400;
    case engine::ErrorKind::Forbidden: return 403;
    case engine::ErrorKind::NotFound: return 404;
    case engine::ErrorKind::Conflict: return 409;
    case engine::ErrorKind::TooLarge: return 413;
    // 422 is also what EE::Unavailable answers below, so both ways of reporting it look alike to a
    // client.
    case engine::ErrorKind::Unavailable: return 422;
    case engine::ErrorKind::RateLimited: return 429;
    case engine::ErrorKind::Internal: return 500;
  }
  // Reached only by a value outside the enumerators above.
  return 500;
}

constexpr base::LogTarget kLog{"corvalith_server"};
constexpr std::string_view kReloadHint = "Reload the page; it may have been deleted.";

// An absent hint is written as null rather than left out. The retry time has no field here because
// it travels as a header.
struct ErrorFields {
  std::string code;
  std::optional<std::string> hint;
  std::string message;
};
CORVALITH_JSON_RECORD(ErrorFields);
CORVALITH_JSON_RECORD_FORM(ErrorFields, "ErrorFields", json::field("code", &ErrorFields::code),
                           json::field("hint", &ErrorFields::hint), json::field("message", &ErrorFields::message));

// Gives the fields their outer "error" key.
struct ErrorBody {
  ErrorFields error;
};
CORVALITH_JSON_RECORD(ErrorBody);
CORVALITH_JSON_RECORD_FORM(ErrorBody, "ErrorBody", json::field("error", &ErrorBody::error));

}  // namespace

ApiError api_error(std::uint16_t status, std::string code, std::string message, std::optional<std::string> hint) {
  // The retry time starts out empty; callers that know one set it on the result.
  return ApiError{status, std::move(code), std::move(message), std::move(hint), std::nullopt};
}

ApiError not_found_error(std::string_view noun) {
  // The noun goes into the sentence as it is, so it must be a plain word fit for a reader, such as
  // "overlay".
  return api_error(404, "not_found", "That " + std::string(noun) + " doesn't exist.", std::string(kReloadHint));
}

ApiError rate_limited_error(std::uint64_t retry_after_s) {
  ApiError e = api_error(429, std::string(engine::kAuthRateLimitedCode), std::string(engine::kAuthRateLimitedMessage));
  e.retry_after_s = retry_after_s;
  return e;
}

ApiError unknown_api_key_error() { return api_error(401, "unauthorized", "Invalid, revoked, or expired API key."); }

ApiError other_website_error() { return api_error(403, "forbidden", "Requests from other websites aren't allowed."); }

// 200 and 599 pass, 199 and 600 become 502. A 1xx status is refused too, since a client would go
// on waiting for the final answer after it.
std::uint16_t sendable_status(std::uint16_t status) { return status >= 200 && status <= 599 ? status : 502; }

ApiError api_error_from_store(store::StoreError e) {
  using SE = store::StoreError;
  // The error is taken by value and visited through mutable references, so its messages can be
  // moved out. The handler with auto takes whatever kinds the named ones leave.
  return std::visit(
      base::Overload{
          [](SE::NotFound& n) { return not_found_error(n.what); },
          [](SE::Invalid& c) { return api_error(409, "conflict", std::move(c.message)); },
          [](SE::Changed& c) {
            // A changed design gets a code and a hint of its own, because edits on the screen
            // would be lost; another record, such as an overlay, gets the plain "changed".
            if (c.what == "design") {
              return api_error(409, "design_changed", "This design changed in another screen. Reload to get the latest.",
                               "Your edits here are not saved. Reload, then make them again.");
            }
            return api_error(409, "changed", "This changed in another screen. Reload to get the latest.");
          },
          [](SE::Pack& p) { return api_error(415, "bad_pack", std::move(p.text)); },
          [&e](auto&) {
            // Logs the whole error, which is still intact since this branch moves nothing out of
            // it.
            base::log_error(kLog, "storage error error={}", store::to_text(e));
            return api_error(500, "storage", "Corvalith couldn't read or save its data.",
                             "Check there's free disk space, then try again.");
          },
      },
      e.value);
}

ApiError api_error_from_connector(const core::ConnectorError& e) {
  using CE = core::ConnectorError;
  // Made once before the visit, because the handlers below share it as their message.
  std::string text = core::connector_error_text(e);
  constexpr std::string_view kReconnect = "Reconnect the account in Settings → Accounts.";
  return std::visit(
      base::Overload{
          [&](const CE::NotConnected&) {
            return api_error(422, "unavailable", text, "Connect the account in Settings → Accounts.");
          },
          [&](const CE::RateLimited& r) {
            ApiError out = api_error(429, "platform_rate_limited", text);
            // A wait of 0 seconds is told as 1, since "retry-after: 0" would invite a retry at
            // once; 30 stays 30.
            out.retry_after_s = std::max<std::uint64_t>(r.seconds, 1);
            return out;
          },
          [&](const CE::SignInNeeded&) { return api_error(422, "unavailable", text, std::string(kReconnect)); },
          [&](const CE::MissingPermission&) { return api_error(422, "unavailable", text, std::string(kReconnect)); },
          [&](const CE::Unreachable&) {
            return api_error(502, "platform_unreachable", text, "Check your connection and try again.");
          },
          [&](const auto&) { return api_error(422, "unavailable", text); },
      },
      e);
}

ApiError api_error_from_engine(engine::EngineError e) {
  using EE = engine::EngineError;
  // The plain RateLimited kind carries only a message, so its answer has no retry time; of the
  // engine's errors, an Action can bring one.
  return std::visit(
      base::Overload{
          [](EE::Unavailable& x) { return api_error(422, "unavailable", std::move(x.message)); },
          [](EE::Invalid& x) { return api_error(400, "invalid", std::move(x.message)); },
          [](EE::Conflict& x) { return api_error(409, "conflict", std::move(x.message)); },
          [](EE::RateLimited& x) { return api_error(429, "rate_limited", std::move(x.message)); },
          [](EE::NotFound& x) { return not_found_error(x.what); },
          [](EE::NotFoundRecord& x) {
            return api_error(404, std::move(x.code), std::move(x.message), std::move(x.hint));
          },
          [](EE::Record& x) {
            return api_error(status_of(x.record.kind), std::move(x.record.code), std::move(x.record.message),
                             std::move(x.record.hint));
          },
          [](EE::Store& x) { return api_error_from_store(std::move(x.error)); },
          [](EE::Action& x) {
            auto& a = x.error;
            // Keeps a three-digit status and turns others, such as 99 or 1000, into 502. A value
            // like 600 still passes here and becomes 502 only in sendable_status.
            const std::uint16_t status = a.status >= 100 && a.status <= 999 ? a.status : 502;
            ApiError out = api_error(status, std::move(a.code), std::move(a.message), std::move(a.hint));
            out.retry_after_s = a.retry_after_s;
            return out;
          },
          [](EE::Internal& x) {
            base::log_error(kLog, "internal error error={}", x.message);
            return api_error(500, "internal", "Something went wrong inside Corvalith.",
                             "Try again. If it keeps happening, use Report a problem in Settings.");
          },
      },
      e.value);
}

Response api_error_response(ApiError e) {
  Response r;
  r.status = sendable_status(e.status);
  r.headers.set("content-type", "application/json");
  if (e.retry_after_s) r.headers.set("retry-after", std::to_string(*e.retry_after_s));
  // The three values are matched by position, so they must follow the member order code, hint,
  // message; code and message are both strings and would swap unnoticed.
  r.body = json::to_text(ErrorBody{ErrorFields{std::move(e.code), std::move(e.hint), std::move(e.message)}});
  return r;
}

}  // namespace corvalith::server
