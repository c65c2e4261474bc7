// One go-live destination as the page sees it: what it is, its live health,
// why it is held back, the problems with its settings, the quality asked for
// and the quality it really gets, and its backup and lighter-stream roles.
// Rebuilt for every "golive" frame; nothing of it is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::golive {

namespace health_state {
struct Waiting {};
struct Connecting {};
struct Live {};
struct Reconnecting {
  std::uint32_t attempt = 0;
  std::uint64_t retry_in_ms = 0;
  std::string reason;
};
struct Failed {
  std::uint32_t attempts = 0;
  std::string reason;
  std::optional<std::string> detail;
  bool refused = false;  // the platform or server refused the stream
};
struct Stopped {};
struct Paused {
  std::uint64_t until_ms = 0;
  std::string reason;
};
}  // namespace health_state

using HealthState = std::variant<health_state::Waiting, health_state::Connecting, health_state::Live,
                                 health_state::Reconnecting, health_state::Failed, health_state::Stopped,
                                 health_state::Paused>;

struct LinkHealth {
  std::uint32_t rtt_ms = 0;
  float lost_pct = 0;    // not finite: null
  float resent_pct = 0;
};

struct DestinationHealth {
  HealthState state;
  std::uint32_t kbps = 0;
  std::uint64_t dropped = 0;
  std::optional<LinkHealth> link;  // only when measured
  std::optional<std::string> via;
  std::uint64_t since_ms = 0;
};

struct DestinationIssue {
  std::string code;  // "bitrate", "codec" or "keyint"
  std::string summary;
  std::string detail;
  std::optional<std::uint32_t> fix_kbps;
};

struct CappedQuality {
  std::uint32_t kbps = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> resolution;
  std::optional<std::uint32_t> fps;
  bool separate_encode = false;
  std::string summary;
  std::string detail;
};

struct ResolvedQuality {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  VideoCodec codec = VideoCodec::H264;
  std::uint32_t audio_kbps = 0;
  bool auto_fitted = false;
  bool separate_encode = false;
  std::string group_id;
  std::vector<std::string> shared_with;
};

struct DestinationView {
  std::string id;
  DestinationKind kind = DestinationKind::Twitch;
  DestinationCanvas canvas = DestinationCanvas::Main;
  std::string name;
  std::optional<std::string> account;
  bool enabled = false;
  bool connected = false;
  std::optional<DestinationHealth> health;  // none until it has run
  std::optional<std::string> blocked;
  std::optional<std::string> brand;
  std::vector<std::string> rules;
  std::vector<DestinationIssue> issues;
  std::optional<CappedQuality> capped;
  std::optional<std::string> direct;
  bool light = false;
  bool enhanced = false;
  bool lighter_for_route = false;
  std::optional<std::string> backup_for;
  std::optional<std::string> standby_for;
  std::optional<std::string> key_note;
  std::optional<std::string> quality_note;
  DestinationQuality quality;
  ResolvedQuality resolved_quality;
  bool switching_quality = false;
};

// One object per row, in list order; flags are left out when false and
// optional members when unset.
[[nodiscard]] json::Value destination_views_to_json(std::span<const DestinationView> rows);

}  // namespace corvalith::golive
