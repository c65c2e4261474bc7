// The engine's record of the automatic encoder configuration: where the benchmark
// job stands, its finished result, an applied configuration on probation with
// the settings from before it, or the settings a rollback put back. One per
// engine, behind one short mutex never held across a wait; the generation lets a
// watch task or a rollback notice that a newer apply replaced its configuration.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/locked_value.hpp"
#include "studio/settings/auto_config_view.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::engine {

using SteadyTime = std::chrono::steady_clock::time_point;

struct AutoConfigTuning {
  std::chrono::nanoseconds budget = std::chrono::seconds(20);
  std::chrono::nanoseconds step_time = std::chrono::milliseconds(1800);
  std::chrono::nanoseconds confirm_window = std::chrono::seconds(30);
  std::chrono::nanoseconds watch_window = std::chrono::seconds(60);
  std::chrono::nanoseconds watch_tick = std::chrono::milliseconds(500);
  std::uint32_t plan_frames = 45;
  std::uint32_t plan_warmup = 10;
};

struct BenchmarkRunning {
  std::string job_id;
  studio::AutoConfigMode mode = studio::AutoConfigMode::Stream;
  std::optional<studio::AutoConfigPhase> phase;
  std::uint8_t progress_pct = 0;
  std::string current_label;
  SteadyTime started{};
  std::uint64_t estimated_total_ms = 0;
  std::vector<studio::AutoConfigCandidate> candidates;
  std::optional<studio::AutoConfigUploadCheck> upload_check;
  std::shared_ptr<std::atomic<bool>> cancel;
};

struct BenchmarkFailed {
  std::string error;
  studio::AutoConfigMode mode = studio::AutoConfigMode::Stream;
  std::vector<studio::AutoConfigCandidate> candidates;
};

struct BenchmarkDone {
  studio::AutoConfigMode mode = studio::AutoConfigMode::Stream;
  std::uint64_t duration_ms = 0;
  std::vector<studio::AutoConfigCandidate> candidates;
  std::optional<studio::AutoConfigUploadCheck> upload_check;
  std::optional<std::string> upload_error;
  std::optional<studio::AutoConfigRecommendation> picked;
};

// An applied configuration not yet settled.
struct PendingAutoConfig {
  std::optional<std::uint64_t> last_lagged;
  std::optional<std::uint64_t> last_skipped;
  std::uint64_t first_minute_lags = 0;
  std::uint64_t first_minute_drops = 0;
  std::optional<std::uint64_t> duration_ms;
  studio::StudioSettings previous;
  studio::AutoConfigAppliedSummary applied;
  std::vector<studio::AutoConfigCandidate> candidates;
  std::optional<std::string> rollback_reason;
  std::optional<studio::AutoConfigUploadCheck> upload_check;
  std::optional<studio::AutoConfigRecommendation> picked;
  std::optional<studio::RollbackTrigger> offer_trigger;
  std::optional<std::string> offer_reason;
  SteadyTime applied_at{};
  SteadyTime confirm_deadline{};
  std::chrono::nanoseconds watch_duration{};
  std::optional<SteadyTime> live_since;
  std::optional<SteadyTime> watch_deadline;
  bool confirmed = false;
  bool rollback_in_progress = false;
  bool live_seen = false;
  bool rollback_offered = false;
  studio::AutoConfigMode mode = studio::AutoConfigMode::Stream;
  std::optional<studio::RollbackTrigger> rollback_trigger;
};

struct AutoConfigRolledBack {
  std::optional<std::uint64_t> duration_ms;
  std::string rollback_reason;
  studio::AutoConfigAppliedSummary restored;
  std::vector<studio::AutoConfigCandidate> candidates;
  std::optional<studio::AutoConfigUploadCheck> upload_check;
  std::optional<studio::AutoConfigRecommendation> picked;
  studio::AutoConfigMode mode = studio::AutoConfigMode::Stream;
  studio::RollbackTrigger rollback_trigger = studio::RollbackTrigger::UserUndo;
};

using AutoConfigVariant = std::variant<std::monostate, BenchmarkRunning, BenchmarkFailed, BenchmarkDone,
                                       std::unique_ptr<PendingAutoConfig>, AutoConfigRolledBack>;

struct AutoConfigRecord {
  AutoConfigVariant state;
  std::uint64_t generation = 0;
  std::uint64_t job_seq = 0;
  AutoConfigTuning tuning;
};

using AutoConfigControl = LockedValue<AutoConfigRecord>;

[[nodiscard]] bool benchmark_running(const AutoConfigRecord& r);
// The pending record when the state is applied.
[[nodiscard]] PendingAutoConfig* pending_of(AutoConfigRecord& r);

// The view of the record at `now`.
[[nodiscard]] studio::AutoConfigView auto_config_view_of(const AutoConfigRecord& r, SteadyTime now);

inline constexpr std::string_view kShutdownRollbackReason =
    "Restored your previous settings when Corvalith closed before Keep.";
// At shutdown an unconfirmed configuration counts as rolled back; its journal
// stays, so that the next start puts the previous settings into the Studio.
// True when there was one.
bool roll_back_at_shutdown(AutoConfigRecord& r);

// The six encoder fields of the Studio settings and the label an apply shows.
[[nodiscard]] studio::OutputSnapshot take_output_snapshot(const studio::StudioSettings& s);
void copy_output_settings(const studio::OutputSnapshot& snapshot, studio::StudioSettings& into);
// The output settings a recommendation or an applied configuration names.
[[nodiscard]] studio::OutputSnapshot output_snapshot_of(const studio::AutoConfigRecommendation& r);
[[nodiscard]] studio::OutputSnapshot output_snapshot_of(const studio::AutoConfigAppliedSummary& a);
[[nodiscard]] studio::AutoConfigAppliedSummary applied_summary_from_settings(const studio::StudioSettings& s,
                                                                             std::optional<std::string> label);

}  // namespace corvalith::engine
