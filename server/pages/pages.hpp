// The pages outside /api/v1: the web interface from its embedded table, the
// overlay pages by their token, a plug-in's panel and the custom alert
// sandbox. Pages that run code made by others (plug-in panels, overlays, the
// sandbox) are sandboxed by their security policy, so they never share the
// page origin that holds the API token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "server/engine_access.hpp"
#include "server/http/message.hpp"

namespace corvalith::server {

inline constexpr std::string_view kUiPagePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: https:; "
    "media-src 'self' blob: data:; font-src 'self' data:; connect-src 'self' ws://127.0.0.1:* ws://localhost:*; "
    "frame-src 'self' https: http:; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";
// Overlay pages may be framed by the program's own pages only: the interface
// shows a live preview of each overlay.
inline constexpr std::string_view kOverlayPagePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: https:; "
    "media-src 'self' data: blob:; font-src 'self' data: https:; connect-src 'self' ws://127.0.0.1:* "
    "ws://localhost:*; frame-ancestors 'self'; base-uri 'none'; form-action 'none'; sandbox allow-scripts";

struct AssetEntry;
// An embedded file as it is served: its bytes, its type, and the caching and
// sniffing headers chosen by the path as requested ("assets/" files are
// immutable for a year, every other file is revalidated).
Response asset_response(const AssetEntry& e, std::string_view path);

// A file of the interface's table, or none.
std::optional<Response> serve_ui_asset(std::string_view path);
// A file of the overlay pages' table, or none.
std::optional<Response> serve_overlay_file(std::string_view path);

Response redirect_to_app(unsigned status);
Response serve_app_index();
Response serve_app_asset(std::string_view path);

Response redirect_overlay_slash(std::string_view token);
async::Task<Response> serve_overlay_index(EngineRef engine, std::string token);
async::Task<Response> serve_overlay_asset(EngineRef engine, std::string token, std::string path, Headers headers);

// The panel page for the plug-in manager's panel object (its "html" member).
Response plugin_panel_page(const json::Value& panel);

// The sandbox page with a fresh script nonce. A parent that names itself
// "null" is a sandboxed overlay page, which no frame-ancestors source can
// match: its sandbox page comes without that directive.
Response serve_alert_sandbox(std::optional<std::string_view> query = std::nullopt);
// The five image hosts of the sandbox's policy and address test, and the font host.
inline constexpr std::string_view kSandboxImageHosts[] = {"static-cdn.jtvnw.net", "yt3.ggpht.com", "files.kick.com",
                                                          "cdn.corvalith.app", "cdn.discordapp.com"};
inline constexpr std::string_view kSandboxFontHost = "fonts.gstatic.com";

}  // namespace corvalith::server
