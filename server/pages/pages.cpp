/*
 * Builds the answers for the web interface, the overlay pages, plug-in panels and the alert
 * sandbox. Interface and overlay files come from the embedded tables through asset_response, and
 * their callers add the policy that fits. Overlay requests first look up the token in the engine,
 * and only then is a page, an asset or a media file served. Panel and sandbox pages are put
 * together for each request, with a policy of their own, and are never stored by the browser.
 */
#include "server/pages/pages.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "base/text/ascii.hpp"
#include "core/design/overlay.hpp"
#include "server/pages/alert_sandbox_script.hpp"
#include "server/http/api_error.hpp"
#include "server/pages/embedded_assets.hpp"
#include "server/pages/media_files.hpp"
#include "server/session_tokens.hpp"

namespace corvalith::server {

namespace {

constexpr std::string_view kDoctype = "<!doctype html><meta charset=\"utf-8\">";
constexpr std::string_view kNoOverlay = "This overlay URL doesn't exist anymore. Copy it again from Corvalith.";

void lock_down(Response& r) {
  r.headers.set("x-content-type-options", "nosniff");
  r.headers.set("referrer-policy", "no-referrer");
  r.headers.set("cache-control", "no-store");
}

// Fills the image hosts into the script template on the first call and keeps the text for the life
// of the program; later calls return the same string.
const std::string& sandbox_script() {
  static const std::string script = [] {
    std::string hosts = "[";
    // The list starts as "[", so a size above 1 means a host is already in it and a comma is due:
    // ["a", "b"].
    for (auto h : kSandboxImageHosts) hosts += (hosts.size() > 1 ? ", \"" : "\"") + std::string(h) + "\"";
    hosts += "]";
    std::string text(alert_sandbox_script_template());
    // The template must contain the placeholder: without it find gives npos and replace throws
    // std::out_of_range. Only the first occurrence is filled in.
    text.replace(text.find("__IMAGE_HOSTS__"), std::string_view("__IMAGE_HOSTS__").size(), hosts);
    // The script sits inside a script element: nothing in it may close that.
    for (auto at = text.find("</script"); at != std::string::npos; at = text.find("</script", at + 2)) {
      // Makes "</script" into "<\/script". In a JavaScript string both mean the same, but the HTML
      // parser no longer sees a closing tag.
      text.insert(at + 1, "\\");
    }
    return text;
  }();
  return script;
}

}  // namespace

Response asset_response(const AssetEntry& e, std::string_view path) {
  Response r;
  // A type text that could split the header block is left out, not sent.
  const bool clean_type = std::none_of(e.mime_type.begin(), e.mime_type.end(), [](char c) {
    // Where char is signed, a byte such as 0xC3 is negative and would count as a control character
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7F;
  });
  if (clean_type) r.headers.set("content-type", std::string(e.mime_type));
  r.headers.set("cache-control", path.starts_with("assets/") ? "public, max-age=31536000, immutable" : "no-cache");
  r.headers.set("x-content-type-options", "nosniff");
  r.headers.set("referrer-policy", "no-referrer");
  r.body = std::string(asset_text(e));
  return r;
}

std::optional<Response> serve_ui_asset(std::string_view path) {
  const AssetEntry* e = lookup_ui_asset(path);
  if (!e) return std::nullopt;
  Response r = asset_response(*e, path);
  if (path.ends_with(".html")) r.headers.set("content-security-policy", std::string(kUiPagePolicy));
  return r;
}

std::optional<Response> serve_overlay_file(std::string_view path) {
  const AssetEntry* e = lookup_overlay_asset(path);
  if (!e) return std::nullopt;
  Response r = asset_response(*e, path);
  r.headers.set("content-security-policy", std::string(kOverlayPagePolicy));
  // A sandboxed page has no origin of its own: its module scripts and fonts
  // are fetched cross-origin. Overlay files are the same for every overlay.
  r.headers.set("access-control-allow-origin", "*");
  return r;
}

Response redirect_to_app(unsigned status) { return Response::redirect(status, "/app/"); }

Response serve_app_index() { return serve_ui_asset("index.html").value_or(Response::empty(404)); }

// Unknown paths fall back to the index page so that addresses handled inside the interface can be
// opened directly. A dot in the last part marks a file: "settings/alerts" gives the index, while a
// missing "img/logo.png" gives 404 and not a page of HTML in place of an image.
Response serve_app_asset(std::string_view path) {
  if (auto r = serve_ui_asset(path)) return std::move(*r);
  const auto slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (!last.empty() && last.find('.') != std::string_view::npos) return Response::empty(404);
  return serve_app_index();
}

// Only hex digits are copied into the address, so nothing else from the request reaches the
// Location header: "ab-1z" leads to /o/ab1/. The final slash makes the page's relative links
// resolve below its token.
Response redirect_overlay_slash(std::string_view token) {
  std::string digits;
  for (char c : token) {
    if (base::is_hex_digit(c)) digits += c;
  }
  return Response::redirect(308, "/o/" + digits + "/");
}

async::Task<Response> serve_overlay_index(EngineRef engine, std::string token) {
  auto lookup = overlay_by_token(std::move(engine), std::move(token));
  auto found = co_await std::move(lookup);
  // A failed lookup and an unknown token get the same answer.
  if (!found || !*found) co_return Response::text(404, "text/plain; charset=utf-8", std::string(kNoOverlay));
  co_return serve_overlay_file("index.html").value_or(Response::empty(404));
}

async::Task<Response> serve_overlay_asset(EngineRef engine, std::string token, std::string path, Headers headers) {
  // The engine reference is copied here, not moved, because the media branch needs it again. The
  // token is checked before the path is looked at, so media files need a valid one too.
  auto lookup = overlay_by_token(engine, std::move(token));
  auto found = co_await std::move(lookup);
  if (!found || !*found) co_return Response::empty(404);
  constexpr std::string_view kMedia = "media/";
  if (std::string_view(path).starts_with(kMedia)) {
    auto media = serve_media_file(std::move(engine), path.substr(kMedia.size()), std::move(headers));
    Response r = co_await std::move(media);
    // The overlay page is sandboxed and has no origin of its own, so it can read the media only
    // with this header. Error answers go without it.
    if (r.status == 200 || r.status == 206) r.headers.set("access-control-allow-origin", "*");
    co_return r;
  }
  co_return serve_overlay_file(path).value_or(Response::empty(404));
}

// A panel that isn't an object, or has no string "html", gives an empty page with status 200.
Response plugin_panel_page(const json::Value& panel) {
  std::string markup;
  if (panel.is_object()) {
    if (auto it = panel.find("html"); it != panel.end() && it->is_string()) markup = it->get<std::string>();
  }
  Response r = Response::text(200, "text/html; charset=utf-8", std::string(kDoctype) + markup);
  // The panel's markup goes in unescaped and its scripts run. The sandbox directive leaves out
  // allow-same-origin, so they run in an opaque origin, apart from the interface's.
  r.headers.set("content-security-policy",
                "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:; font-src "
                "data:; form-action 'none'; base-uri 'none'; frame-ancestors 'self'; sandbox allow-scripts");
  lock_down(r);
  return r;
}

Response serve_alert_sandbox(std::optional<std::string_view> query) {
  bool opaque_parent = false;
  // Goes through the query one part at a time: "a=1&origin=null" gives "a=1", then "origin=null".
  // A part has to match in full, so "origin=nullx" doesn't count.
  for (std::string_view rest = query.value_or(""); !rest.empty();) {
    const auto amp = rest.find('&');
    if (rest.substr(0, amp) == "origin=null") opaque_parent = true;
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
  }
  // The same nonce goes into the script element and the policy; if they differed, the browser
  // would refuse to run the script.
  const std::string nonce = random_hex_token(16);
  std::string page(kDoctype);
  page +=
      "<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:transparent;"
      "display:flex;align-items:center;justify-content:center}"
      "#qx-custom-root{width:100%;height:100%;display:flex;align-items:center;justify-content:center;"
      "position:relative}</style>"
      "<style id=\"qx-custom-style\"></style>"
      "<div id=\"qx-custom-root\" role=\"status\" aria-live=\"polite\"></div>";
  page += "<script nonce=\"" + nonce + "\">" + sandbox_script() + "</script>";

  std::string images;
  // Each host brings its own leading space, because the list is joined straight onto "blob:" in
  // the policy.
  for (auto h : kSandboxImageHosts) images += " https://" + std::string(h);
  Response r = Response::text(200, "text/html; charset=utf-8", std::move(page));
  // The frame-ancestors text carries its own space and semicolon, so an empty string drops the
  // directive and leaves the rest of the policy well formed.
  r.headers.set("content-security-policy",
                fmt::format("default-src 'none'; script-src 'nonce-{}'; style-src 'unsafe-inline'; img-src data: "
                            "blob:{}; font-src data: https://{}; connect-src 'none'; form-action 'none'; base-uri "
                            "'none';{} sandbox allow-scripts",
                            nonce, images, kSandboxFontHost, opaque_parent ? "" : " frame-ancestors 'self';"));
  lock_down(r);
  return r;
}

}  // namespace corvalith::server
