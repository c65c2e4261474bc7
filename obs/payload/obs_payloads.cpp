/*
 * Turns addresses, names and sizes into the exact values that are compared with OBS or sent to it.
 * The address functions cut a host out of the text after "://" by hand and return nothing when
 * that mark is missing. The builders return fresh JSON objects or strings, and
 * is_custom_rtmp_server recognises the shape that custom_rtmp_service_settings builds. No function
 * keeps state, so they can be called in any order.
 */
#include "obs/payload/obs_payloads.hpp"

#include "base/json/form.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::obs {

CORVALITH_JSON_RECORD_FORM(StreamService, "StreamService", json::field("kind", &StreamService::kind),
                           json::field("settings", &StreamService::settings))

namespace {

// The character before the domain must be a dot, or "notstreamlabs.com" would pass as a
// sub-domain. For "my.streamelements.com" (21) and a domain of 18 characters, index 21 - 18 - 1 =
// 2 is that dot. Both texts must already be in small letters.
bool is_domain_or_sub(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

bool is_obs_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::optional<std::string> url_host(std::string_view address) {
  const auto scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  std::string_view rest = address.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of(":/?"));
  std::string host = base::ascii_lower(base::trim(rest));
  if (host.empty()) return std::nullopt;
  return host;
}

std::optional<std::string> overlay_service_label(std::string_view address) {
  const auto scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  std::string_view piece = address.substr(scheme + 3);
  piece = piece.substr(0, piece.find("://"));
  piece = piece.substr(0, piece.find_first_of("#/?"));
  piece = piece.substr(0, piece.find(':'));
  const std::string host = base::ascii_lower(piece);
  if (is_domain_or_sub(host, kStreamElementsDomain)) return "StreamElements";
  if (is_domain_or_sub(host, kStreamlabsDomain)) return "Streamlabs";
  return std::nullopt;
}

bool is_custom_rtmp_server(const StreamService& service, std::string_view server) {
  // The settings come from OBS as they are, so their kind is checked before the lookup, and the
  // value is checked to be a string before a reference to it is taken.
  if (service.kind != "rtmp_custom" || !service.settings.is_object()) return false;
  const auto it = service.settings.find("server");
  return it != service.settings.end() && it->is_string() && it->get_ref<const std::string&>() == server;
}

StreamService custom_rtmp_service_settings(std::string_view server, std::string_view key) {
  json::Value settings = json::Value::object();
  settings["server"] = std::string(server);
  settings["key"] = std::string(key);
  settings["use_auth"] = false;
  settings["bwtest"] = false;
  return StreamService{"rtmp_custom", std::move(settings)};
}

std::string obs_object_name(std::string_view name) {
  std::string kept;
  std::size_t count = 0;
  // The limit counts kept characters, not bytes, and dropped control characters don't use it up.
  // Trimming comes after the cut, so ten leading spaces and seventy letters leave only fifty
  // letters.
  for (std::size_t pos = 0; pos < name.size() && count < 60;) {
    const auto step = base::decode_utf8(name, pos);
    const auto piece = name.substr(pos, step.size);
    pos += step.size;
    if (is_obs_control(step.scalar)) continue;
    kept += piece;
    ++count;
  }
  return std::string(kObsNamePrefix) + std::string(base::trim(kept));
}

json::Value browser_source_settings(std::string_view url, std::uint32_t width, std::uint32_t height,
                                    bool reroute_audio) {
  json::Value s = json::Value::object();
  s["url"] = std::string(url);
  s["width"] = width;
  s["height"] = height;
  s["shutdown"] = false;
  s["restart_when_active"] = false;
  // The key is left out when not wanted, not written as false, so the object has five entries or
  // six.
  if (reroute_audio) s["reroute_audio"] = true;
  return s;
}

std::uint32_t browser_source_side(std::int32_t side, std::uint32_t fallback) {
  // The sign is tested before the cast, which would turn -1 into 4294967295. Zero is not negative
  // and passes through as 0.
  return side < 0 ? fallback : static_cast<std::uint32_t>(side);
}

}  // namespace corvalith::obs
