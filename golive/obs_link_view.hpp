// The external OBS's link to this program's ingest as the go-live answers show
// it, with the pointing of OBS's vertical output, and a destination test's
// result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::golive {

struct VerticalPointing {
  bool points_here = false;
  bool streaming = false;
  std::optional<std::string> before;  // the target restore puts back
  bool operator==(const VerticalPointing&) const = default;
};
CORVALITH_JSON_RECORD(VerticalPointing);

struct AitumOutput {
  std::string name;
  std::optional<std::string> platform;  // a platform name
  bool live = false;
  bool operator==(const AitumOutput&) const = default;
};
CORVALITH_JSON_RECORD(AitumOutput);

struct ObsLinkView {
  bool connected = false;
  bool points_here = false;
  bool streaming = false;
  std::optional<std::string> before;
  std::optional<std::vector<AitumOutput>> aitum;  // none: no list at all
  std::optional<VerticalPointing> vertical;
  bool operator==(const ObsLinkView&) const = default;
};
CORVALITH_JSON_RECORD(ObsLinkView);

struct DestinationTestResult {
  bool ok = false;
  std::optional<std::uint32_t> rtt_ms;  // only when measured
  std::string message;
  std::optional<std::uint32_t> srt_latency_ms;
  bool operator==(const DestinationTestResult&) const = default;
};
CORVALITH_JSON_RECORD(DestinationTestResult);

// Null for no record.
[[nodiscard]] json::Value vertical_pointing_to_json(const std::optional<VerticalPointing>& pointing);
[[nodiscard]] json::Value obs_link_view_to_json(const ObsLinkView& view);
[[nodiscard]] json::Value destination_test_to_json(const DestinationTestResult& result);

}  // namespace corvalith::golive
