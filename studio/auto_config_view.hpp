// The state of the encoder auto-configuration as its routes answer and its
// live frame carries it: where the job stands, the encoder settings it tested
// with their verdicts, the upload check before them, its pick, what was
// applied and whether the first minute of streaming rolled it back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "studio/auto_config_journal.hpp"

namespace corvalith::studio {

enum class EncoderFamily : std::uint8_t { VideoToolbox, Nvenc, Qsv, Amf, MediaFoundation, X264 };
CORVALITH_JSON_ENUM(EncoderFamily);

// One encoder setting that was tested. Times are ms, loads percent; a figure
// that is not finite is written as null.
struct AutoConfigCandidate {
  std::string encoder_backend;
  std::string studio_encoder_id;
  std::string label;
  EncoderFamily family = EncoderFamily::X264;
  bool hardware = false;
  std::optional<std::string> preset;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t bitrate_kbps = 0;
  std::uint32_t frames_tested = 0;
  double encode_ms_avg = 0;
  double encode_ms_p95 = 0;
  double encode_ms_max = 0;
  double budget_ms = 0;
  double fps_achieved = 0;
  double headroom_pct = 0;
  std::uint64_t skipped_frames = 0;
  std::uint64_t lagged_frames = 0;
  std::optional<double> cpu_pct;  // none: not measured
  std::optional<double> gpu_pct;
  std::uint64_t elapsed_ms = 0;
  bool passed = false;
  std::string reason;
  bool operator==(const AutoConfigCandidate&) const = default;
};
CORVALITH_JSON_RECORD(AutoConfigCandidate);

struct AutoConfigUploadRow {
  std::string id;  // the destination's
  std::string name;
  std::optional<std::string> server;
  std::optional<std::uint32_t> delay_ms;
  std::uint32_t need_kbps = 0;
  std::optional<std::string> problem;  // only when the platform couldn't be checked
  bool operator==(const AutoConfigUploadRow&) const = default;
};
CORVALITH_JSON_RECORD(AutoConfigUploadRow);

struct AutoConfigUploadVerdict {
  std::uint32_t upload_kbps = 0;
  std::uint32_t need_kbps = 0;
  bool fits = false;
  std::uint64_t fit_count = 0;
  std::string message;
  bool operator==(const AutoConfigUploadVerdict&) const = default;
};
CORVALITH_JSON_RECORD(AutoConfigUploadVerdict);

struct AutoConfigUploadCheck {
  std::int64_t at = 0;
  std::string measured_by;  // "twitch" (bandwidth-test mode) or "estimate"
  std::vector<AutoConfigUploadRow> rows;
  AutoConfigUploadVerdict verdict;
  bool operator==(const AutoConfigUploadCheck&) const = default;
};
CORVALITH_JSON_RECORD(AutoConfigUploadCheck);

// What held the pick back.
enum class PickLimit : std::uint8_t { Headroom, Upload, PlatformCap, Balanced };
CORVALITH_JSON_ENUM(PickLimit);

using OutputScale = std::optional<std::array<std::uint32_t, 2>>;  // width, height; none: not scaled

struct AutoConfigRecommendation {
  std::string encoder;
  std::optional<std::string> video_encoder;
  std::string studio_encoder_id;
  std::map<std::string, json::Value> encoder_settings;
  std::string label;
  std::optional<std::string> preset;
  OutputScale scale;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t video_kbps = 0;
  double headroom_pct = 0;
  PickLimit limited_by = PickLimit::Balanced;
  std::string why;
  bool operator==(const AutoConfigRecommendation&) const = default;
};
CORVALITH_JSON_RECORD(AutoConfigRecommendation);

// Settings that were applied, or put back by an undo or a rollback.
struct AutoConfigAppliedSummary {
  std::string encoder;
  std::optional<std::string> video_encoder;
  std::map<std::string, json::Value> encoder_settings;
  OutputScale scale;
  std::uint32_t fps = 0;
  std::uint32_t video_kbps = 0;
  std::string label;
  bool operator==(const AutoConfigAppliedSummary&) const = default;
};
CORVALITH_JSON_RECORD(AutoConfigAppliedSummary);

enum class AutoConfigState : std::uint8_t { Idle, Running, Failed, Done, Applied, RolledBack };
CORVALITH_JSON_ENUM(AutoConfigState);
enum class AutoConfigPhase : std::uint8_t { Upload, Discovering, Encoding, Picking };
CORVALITH_JSON_ENUM(AutoConfigPhase);
enum class RollbackTrigger : std::uint8_t { UserUndo, Timeout, DroppedFrames };
CORVALITH_JSON_ENUM(RollbackTrigger);

// Every member is written; an absent one as null.
struct AutoConfigView {
  AutoConfigState state = AutoConfigState::Idle;
  std::optional<std::string> job_id;
  AutoConfigMode mode = AutoConfigMode::Stream;
  std::optional<AutoConfigPhase> phase;  // none between phases
  std::uint8_t progress_pct = 0;
  std::optional<std::string> current_label;
  std::uint64_t elapsed_ms = 0;
  std::uint64_t estimated_total_ms = 0;
  std::vector<AutoConfigCandidate> candidates;
  std::optional<AutoConfigUploadCheck> upload_check;
  std::optional<std::string> upload_error;
  std::optional<AutoConfigRecommendation> picked;
  std::optional<std::uint64_t> duration_ms;
  std::optional<std::string> error;
  std::optional<AutoConfigAppliedSummary> applied;
  bool confirmed = false;
  std::uint32_t confirm_remaining_s = 0;
  std::uint32_t watch_remaining_s = 0;
  std::uint64_t first_minute_drops = 0;
  std::uint64_t first_minute_lags = 0;
  bool rollback_offered = false;
  std::optional<RollbackTrigger> rollback_trigger;
  std::optional<std::string> rollback_reason;
  std::optional<AutoConfigAppliedSummary> restored;
  bool operator==(const AutoConfigView&) const = default;
};
CORVALITH_JSON_RECORD(AutoConfigView);

[[nodiscard]] json::Value job_status_to_json(const AutoConfigView& view);

}  // namespace corvalith::studio
