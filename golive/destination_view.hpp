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

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "golive/destination_status.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::golive {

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
CORVALITH_JSON_RECORD(ResolvedQuality);

struct DestinationView {
  std::string id;
  DestinationKind kind = DestinationKind::Twitch;
  DestinationCanvas canvas = DestinationCanvas::Main;
  std::string name;
  std::optional<std::string> account;
  bool enabled = false;
  bool connected = false;
  std::optional<DestinationStatus> health;  // none until it has run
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
