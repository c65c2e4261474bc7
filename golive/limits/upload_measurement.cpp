/*
 * Turns a measured upload rate and the probed destinations into a verdict the user can read, and
 * does the arithmetic of the speed test before it. A first rate sizes the next transfer in
 * second_upload_bytes, and upload_kbps turns bytes and seconds into a rate. upload_check_verdict
 * passes the reachable rows' needs to upload_summary, then works the names of the others into its
 * message. No state is kept between calls.
 */
#include "golive/limits/upload_measurement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/json/form.hpp"
#include "golive/limits/platform_limits.hpp"

namespace corvalith::golive {

// A row without a problem is written without that member, while a missing server or delay is
// written as null.
CORVALITH_JSON_RECORD_FORM(UploadProbeRow, "UploadProbeRow", json::field("id", &UploadProbeRow::id),
                           json::field("name", &UploadProbeRow::name), json::field("server", &UploadProbeRow::server),
                           json::field("delay_ms", &UploadProbeRow::delay_ms),
                           json::field("need_kbps", &UploadProbeRow::need_kbps),
                           json::field("problem", &UploadProbeRow::problem, json::kDefault | json::kSkipNone));

CORVALITH_JSON_RECORD_FORM(UploadFit, "UploadFit", json::field("upload_kbps", &UploadFit::upload_kbps),
                           json::field("need_kbps", &UploadFit::need_kbps), json::field("fits", &UploadFit::fits),
                           json::field("fit_count", &UploadFit::fit_count),
                           json::field("message", &UploadFit::message));

CORVALITH_JSON_RECORD_FORM(UploadMeasurement, "UploadMeasurement", json::field("at", &UploadMeasurement::at),
                           json::field("measured_by", &UploadMeasurement::measured_by),
                           json::field("rows", &UploadMeasurement::rows),
                           json::field("verdict", &UploadMeasurement::verdict));

namespace {

constexpr std::uint64_t kFirstUploadBytes = 1'000'000;
constexpr std::uint64_t kMostUploadBytes = 25'000'000;
constexpr double kSecondUploadSeconds = 4.0;

}  // namespace

UploadFit upload_check_verdict(std::uint32_t upload, const std::vector<UploadProbeRow>& rows,
                               std::uint8_t keep_free_pct) {
  std::vector<std::uint32_t> needs;
  std::string unreachable;
  for (const auto& r : rows) {
    if (!r.problem) {
      needs.push_back(r.need_kbps);
    } else {
      unreachable += (unreachable.empty() ? "" : ", ") + r.name;
    }
  }
  const UploadSummary summary = upload_summary(upload, needs, keep_free_pct);
  UploadFit fit{summary.upload_kbps, summary.needed_kbps, summary.fits,
                static_cast<std::uint32_t>(summary.fit_count), summary.text};
  // Also taken for an empty row list, so the summary's own text stands there.
  if (unreachable.empty()) return fit;
  if (needs.empty()) {
    fit.message = "Your upload is " + format_mbps(upload) + ". " + unreachable +
                  " couldn't be reached, so nothing was counted.";
  } else {
    fit.message += " " + unreachable + " couldn't be reached, not counted.";
  }
  return fit;
}

std::uint64_t second_upload_bytes(double first_kbps) {
  // kbps * 1000 * 0.125 is bytes per second: 10,000 kbps gives 1,250,000, so 5,000,000 bytes for
  // four seconds.
  const double bytes = first_kbps * 1000.0 * 0.125 * kSecondUploadSeconds;
  // The negated comparison also catches NaN, which must not reach the integer cast.
  if (!(bytes > static_cast<double>(kFirstUploadBytes))) return kFirstUploadBytes;
  return std::min(kMostUploadBytes, static_cast<std::uint64_t>(bytes));
}

std::uint32_t upload_kbps(std::uint64_t bytes, double seconds) {
  const double kbps = static_cast<double>(bytes) * 8.0 / 1000.0 / std::max(seconds, 0.001);
  // Zero bytes end here, and so does a NaN time, which std::max passes through.
  if (!(kbps > 0)) return 0;
  // Clamped while still a double, because casting an out-of-range value is undefined.
  return static_cast<std::uint32_t>(std::min(kbps, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

std::optional<std::string> direct_server_text(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  std::string_view rest = url.substr(scheme + 3);
  // With neither character present, npos makes substr keep the whole rest, port included.
  rest = rest.substr(0, rest.find_first_of("/?"));
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

}  // namespace corvalith::golive
