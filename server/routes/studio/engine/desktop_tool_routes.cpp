/*
 * Checks what the page asks of the desktop and passes it to the Studio host as a single call, then
 * turns the host's value or error into the HTTP reply. Each route is a coroutine with the same
 * path: read and check the body if there is one, get the host or answer that it is unavailable,
 * await the host, reply. A request that fails its checks doesn't reach the host. Nothing is kept
 * between requests, and add_desktop_tool_routes binds the handlers once to the server's state.
 */
#include "server/routes/studio/engine/desktop_tool_routes.hpp"

#include <memory>
#include <utility>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "engine/engine.hpp"
#include "engine/studio_host/studio_desktop_tools.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace urls = boost::urls;

constexpr std::size_t kLongestWindowName = 100;
// In bytes, unlike the name's limit, which is in characters.
constexpr std::size_t kLongestAddress = 4096;
constexpr std::string_view kNameRule = "name: 1 to 100 characters.";
constexpr std::string_view kAddressRule = "url: a web address starting with https://.";

struct WebWindowBody {
  std::string name;
  std::string url;
};
// Declares the record's JSON form; the line below ties each member to its name in the body, and
// read_json_body depends on both.
CORVALITH_JSON_RECORD(WebWindowBody);
CORVALITH_JSON_RECORD_FORM(WebWindowBody, "WebWindowBody", json::field("name", &WebWindowBody::name),
                           json::field("url", &WebWindowBody::url))

std::optional<std::string> normalised_web_address(std::string_view text) {
  // The absolute form of an address has no fragment, so one with a # part is refused here, as is a
  // relative one such as /app/.
  auto parsed = urls::parse_absolute_uri(text);
  if (!parsed) return std::nullopt;
  urls::url u(*parsed);
  u.normalize_scheme();
  // A copy of its own: the edits below rewrite the buffer that u.scheme() points into, and the
  // port check still needs the scheme.
  const std::string scheme(u.scheme());
  if (scheme != "http" && scheme != "https") return std::nullopt;
  if (!u.has_authority() || u.encoded_host().empty()) return std::nullopt;
  u.normalize_authority();
  // The host is copied before it is lowered because encoded_host is a view into the buffer that
  // set_encoded_host rewrites.
  u.set_encoded_host(base::ascii_lower(std::string(u.encoded_host())));
  // A port goes when it is empty ("host:") or the default of its own scheme. https with port 80
  // keeps it, since that is a different address.
  if (u.has_port() && (u.port().empty() || (scheme == "http" && u.port() == "80") ||
                       (scheme == "https" && u.port() == "443"))) {
    u.remove_port();
  }
  if (u.encoded_path().empty()) {
    // Not set_encoded_path("/"): Boost 1.81 writes "/./" there.
    u.set_path_absolute(true);
  } else {
    // Resolves dot segments, so /a/../b becomes /b.
    u.normalize_path();
  }
  return std::string(u.buffer());
}

async::Task<Response> pick_file_route(ServerState state, Request& request) {
  auto reading = read_json_body<studio::FilePick>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto picking = engine::studio_pick_file(*state.engine, std::move(*body));
  auto picked = co_await std::move(picking);
  if (!picked) co_return studio_engine_error_reply(std::move(picked.error()));
  co_return studio_value_reply(200, json::Value{{"path", std::move(*picked)}});
}

async::Task<Response> web_window_route(ServerState state, Request& request) {
  auto reading = read_json_body<WebWindowBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // From here on the checked, normalised pair is used, not the body's own strings.
  auto checked = check_web_window_request(body->name, body->url);
  if (!checked) co_return studio_engine_error_reply(engine::EngineError::invalid(std::move(checked.error())));
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  // The shared pointer keeps the host alive while the coroutine is suspended in the call, and is
  // let go before the reply is built.
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto opening = held->open_web_window(std::move(checked->name), std::move(checked->url));
  auto opened = engine::from_host(co_await std::move(opening));
  held.reset();
  if (!opened) co_return studio_engine_error_reply(std::move(opened.error()));
  co_return studio_value_reply(200, json::Value{{"ok", true}});
}

enum class ScreenAccess : unsigned char { Read, Fix };

// Takes the state by reference, which holds because both callers own a copy in their coroutine
// frame and await this task before they end.
async::Task<Response> screen_access_answer(const ServerState& state, ScreenAccess ask) {
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto asking = ask == ScreenAccess::Read ? held->screen_access() : held->fix_screen_access();
  auto answer = engine::from_host(co_await std::move(asking));
  held.reset();
  if (!answer) co_return studio_engine_error_reply(std::move(answer.error()));
  // The host's answer is the body as it stands; no member is read or added here.
  co_return studio_value_reply(200, *answer);
}

async::Task<Response> screen_access_route(ServerState state, Request& /*request*/) {
  auto answering = screen_access_answer(state, ScreenAccess::Read);
  co_return co_await std::move(answering);
}

async::Task<Response> fix_screen_access_route(ServerState state, Request& /*request*/) {
  auto answering = screen_access_answer(state, ScreenAccess::Fix);
  co_return co_await std::move(answering);
}

}  // namespace

std::expected<WebWindowRequest, std::string> check_web_window_request(std::string_view name, std::string_view url) {
  const std::string_view trimmed_name = base::trim(name);
  const std::size_t letters = base::count_chars(trimmed_name);
  if (letters == 0 || letters > kLongestWindowName) return std::unexpected(std::string(kNameRule));
  // Measured before trimming, so spaces around the address count towards the limit. An oversized
  // text is turned away before it is parsed.
  if (url.size() > kLongestAddress) return std::unexpected(std::string(kAddressRule));
  auto address = normalised_web_address(base::trim(url));
  if (!address) return std::unexpected(std::string(kAddressRule));
  return WebWindowRequest{std::string(trimmed_name), std::move(*address)};
}

// The paths are relative to the API's root. GET only reads the permission; the call that may
// change it is a POST.
void add_desktop_tool_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "POST", "/studio/engine/pick-file", pick_file_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/web-window", web_window_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/screen-access", screen_access_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/screen-access/fix", fix_screen_access_route);
}

}  // namespace corvalith::server
