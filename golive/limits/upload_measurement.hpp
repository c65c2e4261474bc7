// The result of an upload check: how fast this computer uploads, what each
// enabled destination needs and whether its server answered, and whether the
// needs fit. The engine keeps the last one; the destination checks read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "golive/limits/platform_fit.hpp"

namespace corvalith::golive {

struct UploadProbeRow {
  std::string id;
  std::string name;
  std::optional<std::string> server;     // the host probed, or a direct address's host part
  std::optional<std::uint32_t> delay_ms;  // the fastest TCP connect
  std::uint32_t need_kbps = 0;
  std::optional<std::string> problem;  // why the server wasn't reached; such a row isn't counted
  bool operator==(const UploadProbeRow&) const = default;
};
CORVALITH_JSON_RECORD(UploadProbeRow);

struct UploadFit {
  std::uint32_t upload_kbps = 0;
  std::uint32_t need_kbps = 0;
  bool fits = false;
  std::uint32_t fit_count = 0;
  std::string message;
  bool operator==(const UploadFit&) const = default;
};
CORVALITH_JSON_RECORD(UploadFit);

struct UploadMeasurement {
  std::uint64_t at = 0;  // Unix ms
  std::string measured_by;  // "twitch" or "cloudflare"
  std::vector<UploadProbeRow> rows;
  UploadFit verdict;
  bool operator==(const UploadMeasurement&) const = default;
};
CORVALITH_JSON_RECORD(UploadMeasurement);

// The reachable rows' needs fitted into the upload; the unreachable ones are
// named in the message and not counted.
[[nodiscard]] UploadFit upload_check_verdict(std::uint32_t upload_kbps, const std::vector<UploadProbeRow>& rows,
                                             std::uint8_t keep_free_pct);

// The second upload of the speed test: about four seconds at the first rate,
// from 1 MB to 25 MB.
[[nodiscard]] std::uint64_t second_upload_bytes(double first_kbps);

// A rate in kbps, clamped to what a u32 holds; the time at least 1 ms.
[[nodiscard]] std::uint32_t upload_kbps(std::uint64_t bytes, double seconds);

// An SRT, RIST or WHIP address's part after "://" up to the first "/" or "?".
[[nodiscard]] std::optional<std::string> direct_server_text(std::string_view url);

}  // namespace corvalith::golive
