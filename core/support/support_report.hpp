// The support report that goes into the support archive as report.json: the
// program, the PC, the recent streams, crash files, platform connections and
// the likely causes of trouble; and the gathered facts it is made from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/connector_health.hpp"
#include "core/support/health_record.hpp"

namespace corvalith::core {

// Every record here is written with all its members in declaration order;
// an optional member without a value is written as null.

// Critical sorts first.
enum class Severity : std::uint8_t { Critical, Warning, Info };
CORVALITH_JSON_ENUM(Severity);

struct LikelyCause {
  Severity severity = Severity::Info;
  std::string code;  // stable, never redacted
  std::string title;
  std::string detail;
  std::string recommendation;
  bool operator==(const LikelyCause&) const = default;
};
CORVALITH_JSON_RECORD(LikelyCause);

struct AppInfo {
  std::string version;
  std::string os;
  std::string arch;
  std::string build_mode;
  bool operator==(const AppInfo&) const = default;
};
CORVALITH_JSON_RECORD(AppInfo);

struct OsInfo {
  std::string name;
  std::string version;
  std::string long_version;
  std::string kernel_version;
  bool operator==(const OsInfo&) const = default;
};
CORVALITH_JSON_RECORD(OsInfo);

struct GpuInfo {
  std::string name;
  std::string backend;
  std::string device_type;
  std::string driver;
  std::string driver_info;
  bool is_software = false;
  std::optional<std::string> active_renderer;
  bool operator==(const GpuInfo&) const = default;
};
CORVALITH_JSON_RECORD(GpuInfo);

struct EncoderInfo {
  std::string id;
  std::string label;
  bool hardware = false;
  std::string codec;
  bool selected = false;
  bool operator==(const EncoderInfo&) const = default;
};
CORVALITH_JSON_RECORD(EncoderInfo);

struct AudioDeviceInfo {
  std::string kind;  // "input" is a capture device
  std::string name;
  bool is_default = false;
  std::optional<std::uint32_t> sample_rate_hz;
  std::vector<std::uint32_t> supported_sample_rates_hz;
  std::optional<std::uint16_t> channels;
  bool operator==(const AudioDeviceInfo&) const = default;
};
CORVALITH_JSON_RECORD(AudioDeviceInfo);

struct AudioInfo {
  std::uint32_t studio_sample_rate_hz = 0;  // 0 when unknown
  std::optional<std::string> monitoring_device;
  std::vector<AudioDeviceInfo> devices;
  bool enumeration_supported = false;
  bool operator==(const AudioInfo&) const = default;
};
CORVALITH_JSON_RECORD(AudioInfo);

struct CrashArtifact {
  std::string filename;
  std::optional<std::int64_t> modified_ms;  // Unix ms
  std::uint64_t size_bytes = 0;
  std::string kind;
  bool included_in_zip = false;
  std::optional<std::string> summary;
  bool operator==(const CrashArtifact&) const = default;
};
CORVALITH_JSON_RECORD(CrashArtifact);

struct SupportReport {
  std::int64_t generated_at = 0;  // Unix ms
  std::vector<LikelyCause> likely_causes;
  AppInfo app;
  OsInfo os;
  GpuInfo gpu;
  std::vector<EncoderInfo> encoders;
  AudioInfo audio;
  std::vector<StreamHealthRecord> last_streams;  // at most five, newest first
  std::vector<CrashArtifact> crashes;            // the most recent first
  std::vector<ConnectorHealth> connectors;
  std::vector<std::string> logs_included;
  std::optional<std::uint64_t> disk_free_mb;
  bool safe_mode = false;
  bool unclean_exit = false;
  bool operator==(const SupportReport&) const = default;
};
CORVALITH_JSON_RECORD(SupportReport);

// The facts the diagnostics side gathers, before any redaction. The last
// two members help find the causes and never reach the report.
struct SupportReportInput {
  std::int64_t generated_at = 0;
  AppInfo app;
  OsInfo os;
  GpuInfo gpu;
  std::vector<EncoderInfo> encoders;
  AudioInfo audio;
  std::vector<StreamHealthRecord> last_streams;
  std::vector<CrashArtifact> crashes;  // ordered by the caller, the most recent first
  std::vector<ConnectorHealth> connectors;
  std::vector<std::string> logs_included;
  std::optional<std::uint64_t> disk_free_mb;
  bool safe_mode = false;
  bool unclean_exit = false;
  std::vector<std::string> log_error_lines;  // as the log scan found them, the newest last
  std::optional<std::string> stream_encoder_id;
};

}  // namespace corvalith::core
