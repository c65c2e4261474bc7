// The update check: the release feed ("latest.json") asked for a newer
// release for this computer, and the download of its archive, accepted only
// when its minisign signature verifies against the configured key. The
// program ships no feed, release page or key of its own: all three are
// settings with empty defaults, overridden by CORVALITH_UPDATE_URL,
// CORVALITH_UPDATE_PUBKEY and CORVALITH_UPDATE_PAGE; without a feed and a key
// the check says that updates are not configured.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::desktop {

inline constexpr std::string_view kUpdatePlatform = "linux-x86_64";
inline constexpr std::size_t kUpdateNotesMax = 6000;
inline constexpr std::uint64_t kUpdateDownloadMax = 1ULL << 30;

struct UpdateConfig {
  std::string feed_url;
  std::string public_key;
  std::string download_page;
};

// The settings' values (empty by default) with the environment's over them.
[[nodiscard]] UpdateConfig update_config_from_environment(UpdateConfig settings = {});

// The update failure record: what went wrong and what the user can do.
struct UpdateFailure {
  std::string code;
  std::string message;
  std::string hint;
  bool operator==(const UpdateFailure&) const = default;
};

struct UpdateOffer {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> published_at;
  std::string url;
  std::string signature;
};

// Newer than `current` by dotted numbers ("v" and a "-..." suffix ignored).
[[nodiscard]] bool is_newer_version(std::string_view offered, std::string_view current);

// Reads a feed document for this platform; none when it offers nothing newer.
[[nodiscard]] std::expected<std::optional<UpdateOffer>, UpdateFailure> read_update_feed(
    std::string_view document, std::string_view current_version, const UpdateConfig& config);

[[nodiscard]] std::expected<std::optional<UpdateOffer>, UpdateFailure> check_for_app_update(
    const UpdateConfig& config, std::string_view current_version, std::chrono::seconds limit);

// Called for each chunk received: its length and the whole length when the
// server told it.
using DownloadProgress = std::function<void(std::uint64_t chunk, std::optional<std::uint64_t> total)>;

// The archive's bytes, once their signature checked against the configured key.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, UpdateFailure> download_update(
    const UpdateConfig& config, const UpdateOffer& offer, std::chrono::seconds limit,
    const DownloadProgress& progress = {});

// The record of a download that failed its signature check.
[[nodiscard]] UpdateFailure bad_signature_failure(const UpdateConfig& config);

// Whether a feed and a key are set.
[[nodiscard]] bool updates_configured(const UpdateConfig& config);

}  // namespace corvalith::desktop
