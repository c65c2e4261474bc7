/*
 * Runs a paired device's request through the local application router and buffers the answer. A
 * call passes the role check on method and path, then checks on the body for changes kept to the
 * PC, then a check of the target's characters; only after these is a new Request built from the
 * parts that may go on. A refusal at any of these steps returns an error reply without reaching
 * the router. The handler's members are set once at construction, so calls share no state of its
 * own that changes.
 */
#include "server/access/remote_gateway.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

#include <fmt/core.h>

#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "engine/action_error.hpp"
#include "server/config.hpp"
#include "server/access/remote_roles.hpp"

namespace corvalith::server {

namespace {

constexpr std::string_view kApiPrefix = "/api/v1";
constexpr std::string_view kMediaPrefix = "/media/";

class BufferedBody final : public BodySource {
 public:
  explicit BufferedBody(std::string text) : text_(std::move(text)) {}
  async::Task<std::expected<std::string, BodyError>> read_all(std::uint64_t limit) override {
    // An oversized body is refused whole, not cut short.
    if (text_.size() > limit) co_return std::unexpected(BodyError{413, "the body is over its limit"});
    // The text is moved out, so a body can be read once.
    co_return std::move(text_);
  }

 private:
  std::string text_;
};

// The characters HTTP allows in a token, which a method name must consist of.
bool is_token_char(unsigned char c) {
  if (base::is_ascii_alnum(c)) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_method_token(std::string_view m) {
  return !m.empty() && std::ranges::all_of(m, [](char c) { return is_token_char(static_cast<unsigned char>(c)); });
}

// Origin form: printable ASCII without white space or a fragment.
bool is_request_target(std::string_view t) {
  if (!t.starts_with('/')) return false;
  return std::ranges::all_of(t, [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c > 0x20 && c < 0x7F && c != '#';
  });
}

// Refuses control characters such as CR and LF, which would break a header line; tab and bytes
// from 0x80 up are let through.
bool value_is_clean(std::string_view v) {
  return std::ranges::none_of(v, [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t') || c == 0x7F;
  });
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The engine's own refusal, as the API answers it.
ApiError action_refusal(engine::ActionError e) { return api_error_from_engine(engine::EngineError::action(std::move(e))); }

ApiError gateway_error(std::uint16_t status, std::string code, std::string message,
                       std::optional<std::string> hint = std::nullopt) {
  return api_error(status, std::move(code), std::move(message), std::move(hint));
}

// Reads a whole decimal number. One leading plus is dropped; empty text, trailing characters as in
// "12a" and values beyond 64 bits give none.
std::optional<std::uint64_t> range_number(std::string_view t) {
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// Range ends are inclusive, so 4 MiB from 0 ends at 4194303. A start too near the largest 64-bit
// value gets that value as its end instead of wrapping round to a small one.
std::uint64_t span_end(std::uint64_t start) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  return start > kMax - (kMediaRangeSpan - 1) ? kMax : start + (kMediaRangeSpan - 1);
}

// The whole body of a response, or none past the limit or on a failed read.
std::optional<std::string> read_reply_body(const Response& r) {
  if (const auto* text = std::get_if<std::string>(&r.body)) {
    if (text->size() > kRemoteReplyLimit) return std::nullopt;
    return *text;
  }
  const auto& file = std::get<FileBody>(r.body);
  // The length is checked before the buffer is allocated, so a large file costs no memory.
  if (file.length > kRemoteReplyLimit || !file.fd) return std::nullopt;
  std::string out(file.length, '\0');
  std::size_t done = 0;
  // pread may return less than asked, so the loop goes on from the bytes already read. An end of
  // file before the stated length counts as a failure; otherwise the reply would be padded with
  // zeros.
  while (done < out.size()) {
    const ssize_t n = ::pread(*file.fd, out.data() + done, out.size() - done,
                              static_cast<off_t>(file.offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return out;
}

// Must be owned by a shared_ptr, since call() takes a second owner with shared_from_this, which
// throws without one.
class GatewayHandler final : public RemoteGateway, public std::enable_shared_from_this<GatewayHandler> {
 public:
  GatewayHandler(std::shared_ptr<const Handler> app, engine::EngineRef engine, std::string host)
      : app_(std::move(app)), engine_(std::move(engine)), host_(std::move(host)) {}

  std::string debug_text() const override { return fmt::format("Handler {{ host: \"{}\", .. }}", host_); }

  async::Task<RemoteReply> call(RemoteCall call) override {
    auto self = shared_from_this();  // the tunnel may drop its handle while the call runs
    auto run = self->run(std::move(call));
    co_return co_await std::move(run);
  }

  bool frame_allowed(std::string_view role, std::string_view frame) const override {
    return frame_allowed_for_role(role, frame);
  }

 private:
  async::Task<RemoteReply> run(RemoteCall call) {
    const auto role = parse_remote_role(call.role);
    if (!role) co_return remote_error_reply(gateway_error(403, "not_allowed_for_role", "Unknown device role."));
    if (!is_method_token(call.method)) co_return remote_error_reply(role_refusal(*role));

    const std::string_view target = call.path;
    // For "/api/v1/status?x=1" this is "/api/v1/status", and the role check below sees "/status".
    // These views point into call.path, so that string must not be moved from while the other
    // fields of the call are.
    const std::string_view path = target.substr(0, target.find('?'));
    // The prefix is matched on the raw path: no decoding, no dot segments
    // resolved, so nothing outside the role's rows can be reached by its spelling.
    if (path.size() < kApiPrefix.size() || !path.starts_with(kApiPrefix)) {
      co_return remote_error_reply(gateway_error(404, "no_route", "There's no such API route."));
    }
    const std::string_view api_path = path.substr(kApiPrefix.size());
    if (!remote_role_allows(*role, call.method, api_path)) co_return remote_error_reply(role_refusal(*role));

    // The role's rows see only method and path, so what a permitted settings change contains is
    // checked here, while the body is still in the call. A body that touches both settings gets
    // the LAN refusal.
    if (call.method == "PUT" && api_path == "/settings") {
      if (settings_change_touches_lan(*engine_, call.body)) {
        co_return remote_error_reply(action_refusal(engine::pc_only_error(engine::PcOnly::LanAccess)));
      }
      if (body_turns_on_crash_reports(*engine_, call.body)) {
        co_return remote_error_reply(action_refusal(engine::pc_only_error(engine::PcOnly::CrashReports)));
      }
    }
    // The prefix covers both the collection and single rules below it.
    if ((call.method == "POST" || call.method == "PUT") && api_path.starts_with("/alert-rules") &&
        alert_body_changes_custom_code(*engine_, api_path, call.body)) {
      co_return remote_error_reply(action_refusal(engine::pc_only_error(engine::PcOnly::AlertCustomCode)));
    }

    if (!is_request_target(target)) {
      co_return remote_error_reply(action_refusal(engine::unreadable_request_error()));
    }
    Request request;
    request.method = call.method;
    request.target = std::string(target);
    // The host is the gateway's own local address; one sent by the device is dropped below like
    // other headers not on the list.
    request.headers.add("host", host_);
    const bool media_get = call.method == "GET" && api_path.starts_with(kMediaPrefix);
    for (auto& [name, value] : call.headers) {
      const std::string lower = lower_ascii(name);
      // Headers are kept by name, so cookies and authorization do not go on. Range goes on only
      // for a GET below /media/, cut to 4 MiB.
      const bool kept = lower == "accept" || lower == "content-type" || (lower == "range" && media_get);
      if (!kept || !value_is_clean(value)) continue;
      request.headers.add(lower, lower == "range" ? clamp_media_range(value) : std::move(value));
    }
    if (!call.body.empty()) {
      // The length is taken from the bytes received, not from a header of the device.
      request.content_length = call.body.size();
      request.body = std::make_shared<BufferedBody>(std::move(call.body));
    }
    // This is how the router learns who is calling: the device's id and the parsed role travel
    // beside the request, not in a header.
    request.remote = RemotePrincipal{std::move(call.device_id), *role};

    auto dispatch = (*app_)(request);
    Response response = co_await std::move(dispatch);

    RemoteReply reply;
    reply.status = static_cast<std::uint16_t>(response.status);
    // The first header of a name wins, whatever its case, so repeats are dropped. One skipped for
    // its value is not recorded, so a later one of the same name can still be taken.
    for (const Header& h : response.headers.all()) {
      const std::string name = lower_ascii(h.name);
      if (std::ranges::any_of(reply.headers, [&](const auto& p) { return lower_ascii(p.first) == name; })) continue;
      if (!is_visible_header_text(h.value)) continue;
      reply.headers.emplace_back(h.name, h.value);
    }
    auto body = read_reply_body(response);
    if (!body) {
      co_return remote_error_reply(gateway_error(
          413, "too_large", "That's too big to open through Corvalith's servers (8 MB at most)."));
    }
    reply.body = std::move(*body);
    co_return reply;
  }

  std::shared_ptr<const Handler> app_;
  engine::EngineRef engine_;
  std::string host_;
};

}  // namespace

std::shared_ptr<RemoteGateway> new_remote_gateway(std::shared_ptr<const Handler> app, engine::EngineRef engine,
                                                  std::uint16_t port) {
  std::string host = fmt::format("127.0.0.1:{}", port);
  return std::make_shared<GatewayHandler>(std::move(app), std::move(engine), std::move(host));
}

// The hint key is present even without a hint, as null, so clients find the same three keys each
// time.
RemoteReply remote_error_reply(const ApiError& e) {
  json::Value error = json::Value::object();
  error["code"] = e.code;
  error["hint"] = e.hint ? json::Value(*e.hint) : json::Value(nullptr);
  error["message"] = e.message;
  json::Value body = json::Value::object();
  body["error"] = std::move(error);
  return RemoteReply{e.status, {{"content-type", "application/json"}}, json::value_to_text(body)};
}

std::string clamp_media_range(std::string_view value) {
  const std::string unchanged(value);
  std::string_view v = base::trim(value);
  if (!v.starts_with("bytes=")) return unchanged;
  v.remove_prefix(6);
  if (v.find(',') != std::string_view::npos) return unchanged;
  const std::size_t dash = v.find('-');
  if (dash == std::string_view::npos) return unchanged;
  const std::string_view start_text = base::trim(v.substr(0, dash));
  const std::string_view end_text = base::trim(v.substr(dash + 1));
  // A suffix range asks for the last bytes, so it is cut by its count: "bytes=-9999999" becomes
  // "bytes=-4194304".
  if (start_text.empty()) {
    const auto n = range_number(end_text);
    if (n && *n > kMediaRangeSpan) return fmt::format("bytes=-{}", kMediaRangeSpan);
    return unchanged;
  }
  const auto start = range_number(start_text);
  if (!start) return unchanged;
  if (end_text.empty()) return fmt::format("bytes={}-{}", *start, span_end(*start));
  const auto end = range_number(end_text);
  // The order check comes first because the subtraction is unsigned and would wrap. 0-4194303 is
  // exactly 4 MiB and stays; 0-4194304 is one byte more and is cut.
  if (!end || *end < *start || *end - *start < kMediaRangeSpan) return unchanged;
  return fmt::format("bytes={}-{}", *start, span_end(*start));
}

}  // namespace corvalith::server
