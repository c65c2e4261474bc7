// The external OBS's set-up for streaming into this program's ingest as the
// go-live answers show it (with the Aitum plug-ins' outputs), and a destination
// test's result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "core/model/platform.hpp"

namespace corvalith::golive {

// Aitum Vertical's stream output: `points_here` while a setting of its own is
// kept to put back; `before` that setting's server host.
struct VerticalSetupStatus {
  bool points_here = false;
  bool streaming = false;
  std::optional<std::string> before;
  bool operator==(const VerticalSetupStatus&) const = default;
};
CORVALITH_JSON_RECORD(VerticalSetupStatus);

struct AitumOutput {
  std::string name;
  std::optional<core::Platform> platform;
  bool live = false;
  bool operator==(const AitumOutput&) const = default;
};
CORVALITH_JSON_RECORD(AitumOutput);

// What OBS streams to, read anew for each answer; what can't be read is
// absent or false.
struct ObsSetupStatus {
  bool connected = false;
  bool points_here = false;
  bool streaming = false;
  std::optional<std::string> before;
  std::optional<std::vector<AitumOutput>> aitum;  // none: no list at all
  std::optional<VerticalSetupStatus> vertical;  // none: Aitum Vertical didn't answer
  bool operator==(const ObsSetupStatus&) const = default;
};
CORVALITH_JSON_RECORD(ObsSetupStatus);

struct DestinationTestResult {
  bool ok = false;
  std::optional<std::uint32_t> rtt_ms;  // only when measured
  std::string message;
  std::optional<std::uint32_t> srt_latency_ms;
  bool operator==(const DestinationTestResult&) const = default;
};
CORVALITH_JSON_RECORD(DestinationTestResult);

// Null for no record.
[[nodiscard]] json::Value vertical_setup_status_to_json(const std::optional<VerticalSetupStatus>& status);
[[nodiscard]] json::Value obs_setup_status_to_json(const ObsSetupStatus& status);
[[nodiscard]] json::Value destination_test_to_json(const DestinationTestResult& result);

}  // namespace corvalith::golive
