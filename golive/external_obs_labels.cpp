/*
 * Derives a display label from a stream service's settings, and a platform from a server host or
 * an output's name. Neither function keeps state. Platform rules run in a fixed order and the
 * first match wins; the name is read only when the host is absent or matches no rule.
 */
#include "golive/external_obs_labels.hpp"

#include "base/json/value.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::golive {

namespace {

// Kick streams through Amazon IVS under a fixed label of Twitch's shared
// ingest domain, so Kick's rules are tried before Twitch's.
constexpr std::string_view kKickIngestLabel = "fa723fc1b171";
constexpr std::string_view kSharedIngestDomain = "contribute.live-video.net";
constexpr std::string_view kYoutubeDomain = "youtube.com";
constexpr std::string_view kTwitchDomain = "twitch.tv";

// The size test demands at least one character before the dot and keeps the index in range.
// "live.twitch.tv" passes, while "notyoutube.com" fails because a "t" stands where the dot must
// be.
bool ends_with_subdomain_of(std::string_view host, std::string_view domain) {
  return host.size() > domain.size() + 1 && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

std::optional<core::Platform> platform_of_host(std::string_view host) {
  if (host.size() > kKickIngestLabel.size() && host.starts_with(kKickIngestLabel) &&
      host[kKickIngestLabel.size()] == '.') {
    return core::Platform::Kick;
  }
  if (host.find("kick") != std::string_view::npos) return core::Platform::Kick;
  if (host == kYoutubeDomain || ends_with_subdomain_of(host, kYoutubeDomain)) return core::Platform::Youtube;
  // A plain suffix test, since in "ingest.global-contribute.live-video.net" a hyphen, not a dot,
  // precedes the shared domain.
  if (host.ends_with(kSharedIngestDomain)) return core::Platform::Twitch;
  if (ends_with_subdomain_of(host, kTwitchDomain)) return core::Platform::Twitch;
  return std::nullopt;
}

}  // namespace

std::string obs_stream_service_label(const obs::StreamService& service) {
  if (service.kind == "rtmp_common" && service.settings.is_object()) {
    const auto it = service.settings.find("service");
    if (it != service.settings.end() && it->is_string()) {
      return std::string(base::take_chars(it->get_ref<const std::string&>(), kServiceLabelChars));
    }
  }
  return std::string(kCustomServerLabel);
}

std::optional<core::Platform> platform_of_server_url(const std::optional<std::string>& host, std::string_view name) {
  if (host) {
    if (auto p = platform_of_host(*host)) return p;
  }
  // Lowering the name once makes the word tests ignore case. A name with several words takes the
  // first tested, so "twitch and youtube" gives Twitch.
  const auto lower = base::to_lower(name);
  if (lower.find("twitch") != std::string::npos) return core::Platform::Twitch;
  if (lower.find("youtube") != std::string::npos) return core::Platform::Youtube;
  if (lower.find("kick") != std::string::npos) return core::Platform::Kick;
  return std::nullopt;
}

}  // namespace corvalith::golive
