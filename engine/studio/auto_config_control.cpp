/*
 * Turns the automatic configuration's record into the view others see, marks an unconfirmed
 * configuration as rolled back at shutdown, and carries the six encoder fields between settings,
 * snapshots and summaries. The record's variant decides which view fields are filled, and times
 * are worked out from the caller's clock reading instead of being stored. Nothing here takes the
 * record's mutex, so callers must reach the record through its locked value.
 */
#include "engine/studio/auto_config_control.hpp"

#include <algorithm>
#include <limits>

namespace corvalith::engine {
namespace {

using studio::AutoConfigState;
using studio::AutoConfigView;

// Rounds up, so a countdown reads 0 only once its deadline is reached: 29.2 s left gives 30, 1 ns
// gives 1. Larger values stop at the 32-bit maximum.
std::uint32_t seconds_up(std::chrono::nanoseconds d) {
  if (d.count() <= 0) return 0;
  const auto s = (d.count() + 999'999'999) / 1'000'000'000;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(s, std::numeric_limits<std::uint32_t>::max()));
}

std::uint64_t ms_since(SteadyTime from, SteadyTime now) {
  const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(now - from).count();
  // A start later than now counts as 0; cast to unsigned it would become a huge number.
  return d < 0 ? 0 : static_cast<std::uint64_t>(d);
}

}  // namespace

bool benchmark_running(const AutoConfigRecord& r) { return std::holds_alternative<BenchmarkRunning>(r.state); }

// The record owns the result, so the pointer is valid only until another state is assigned.
PendingAutoConfig* pending_of(AutoConfigRecord& r) {
  auto* p = std::get_if<std::unique_ptr<PendingAutoConfig>>(&r.state);
  return p == nullptr ? nullptr : p->get();
}

// Each branch fills only what its state knows. The empty state matches none of them and gives the
// default view. Lists are copied, so the view stays usable after the mutex is released.
AutoConfigView auto_config_view_of(const AutoConfigRecord& r, SteadyTime now) {
  AutoConfigView v;
  if (const auto* run = std::get_if<BenchmarkRunning>(&r.state)) {
    v.state = AutoConfigState::Running;
    v.job_id = run->job_id;
    v.mode = run->mode;
    v.phase = run->phase;
    v.progress_pct = run->progress_pct;
    v.current_label = run->current_label;
    v.elapsed_ms = ms_since(run->started, now);
    v.estimated_total_ms = run->estimated_total_ms;
    v.candidates = run->candidates;
    v.upload_check = run->upload_check;
  } else if (const auto* failed = std::get_if<BenchmarkFailed>(&r.state)) {
    v.state = AutoConfigState::Failed;
    v.mode = failed->mode;
    v.candidates = failed->candidates;
    v.error = failed->error;
  } else if (const auto* done = std::get_if<BenchmarkDone>(&r.state)) {
    v.state = AutoConfigState::Done;
    v.progress_pct = 100;
    v.mode = done->mode;
    // A finished job shows its real duration as the estimate too, so elapsed and total agree at
    // 100 percent.
    v.elapsed_ms = v.estimated_total_ms = done->duration_ms;
    v.duration_ms = done->duration_ms;
    v.candidates = done->candidates;
    v.upload_check = done->upload_check;
    v.upload_error = done->upload_error;
    v.picked = done->picked;
  } else if (const auto* boxed = std::get_if<std::unique_ptr<PendingAutoConfig>>(&r.state)) {
    // Whoever stores this state must store a non-null pointer, as it is dereferenced here.
    const PendingAutoConfig& p = **boxed;
    v.state = AutoConfigState::Applied;
    v.progress_pct = 100;
    v.mode = p.mode;
    v.duration_ms = p.duration_ms;
    v.candidates = p.candidates;
    v.upload_check = p.upload_check;
    v.picked = p.picked;
    // Here elapsed counts from the apply; the benchmark's own length is in duration_ms.
    v.elapsed_ms = ms_since(p.applied_at, now);
    v.applied = p.applied;
    v.confirmed = p.confirmed;
    // Once kept or offered for rollback, the confirm deadline no longer decides anything, so its
    // countdown reads 0.
    v.confirm_remaining_s = p.confirmed || p.rollback_offered ? 0 : seconds_up(p.confirm_deadline - now);
    // The watch deadline is set only when an output first goes on air. Until then the full length
    // is shown, for example 60 for a 60 s watch.
    v.watch_remaining_s = p.watch_deadline ? seconds_up(*p.watch_deadline - now) : seconds_up(p.watch_duration);
    v.first_minute_drops = p.first_minute_drops;
    v.first_minute_lags = p.first_minute_lags;
    v.rollback_offered = p.rollback_offered;
    v.rollback_trigger = p.rollback_trigger;
    v.rollback_reason = p.rollback_reason;
  } else if (const auto* back = std::get_if<AutoConfigRolledBack>(&r.state)) {
    v.state = AutoConfigState::RolledBack;
    v.progress_pct = 100;
    v.mode = back->mode;
    v.duration_ms = back->duration_ms;
    v.candidates = back->candidates;
    v.upload_check = back->upload_check;
    v.picked = back->picked;
    v.rollback_trigger = back->rollback_trigger;
    v.rollback_reason = back->rollback_reason;
    v.restored = back->restored;
  }
  return v;
}

bool roll_back_at_shutdown(AutoConfigRecord& r) {
  auto* p = pending_of(r);
  if (p == nullptr || p->confirmed) return false;
  // Built completely before the state is assigned, because p points into the old state, which the
  // assignment destroys. The values are positional and must follow the field order of
  // AutoConfigRolledBack.
  AutoConfigRolledBack back{p->duration_ms,  std::string(kShutdownRollbackReason),
                            applied_summary_from_settings(p->previous, std::nullopt),
                            p->candidates,  p->upload_check, p->picked, p->mode, studio::RollbackTrigger::Timeout};
  r.state = std::move(back);
  // The new generation tells a watch task that its configuration is gone. At the maximum it stays
  // put, since wrapping to 0 could match an old number.
  r.generation = r.generation == UINT64_MAX ? r.generation : r.generation + 1;
  return true;
}

studio::OutputSnapshot take_output_snapshot(const studio::StudioSettings& s) {
  // Positional, like the two overloads below: the order must be that of the snapshot's fields.
  return {s.encoder, s.video_encoder, s.encoder_settings, s.scale, s.fps, s.video_kbps};
}

studio::OutputSnapshot output_snapshot_of(const studio::AutoConfigRecommendation& r) {
  return {r.encoder, r.video_encoder, r.encoder_settings, r.scale, r.fps, r.video_kbps};
}

studio::OutputSnapshot output_snapshot_of(const studio::AutoConfigAppliedSummary& a) {
  return {a.encoder, a.video_encoder, a.encoder_settings, a.scale, a.fps, a.video_kbps};
}

// Touches only the output fields, so everything else in the target settings survives a restore.
void copy_output_settings(const studio::OutputSnapshot& snapshot, studio::StudioSettings& into) {
  into.encoder = snapshot.encoder;
  into.video_encoder = snapshot.video_encoder;
  into.encoder_settings = snapshot.encoder_settings;
  into.scale = snapshot.scale;
  into.fps = snapshot.fps;
  into.video_kbps = snapshot.video_kbps;
}

studio::AutoConfigAppliedSummary applied_summary_from_settings(const studio::StudioSettings& s,
                                                               std::optional<std::string> label) {
  studio::AutoConfigAppliedSummary a{s.encoder, s.video_encoder, s.encoder_settings, s.scale, s.fps, s.video_kbps, {}};
  // The given label wins, then the named video encoder, then a general one. Software encoding with
  // the preset "veryfast" gives "x264 (veryfast)"; a missing or non-text preset gives "x264".
  if (label) {
    a.label = std::move(*label);
  } else if (s.video_encoder) {
    a.label = *s.video_encoder;
  } else if (s.encoder == "software") {
    const auto preset = s.encoder_settings.find("preset");
    a.label = preset != s.encoder_settings.end() && preset->second.is_string()
                  ? "x264 (" + preset->second.get<std::string>() + ")"
                  : std::string("x264");
  } else {
    a.label = "Hardware encoder";
  }
  return a;
}

}  // namespace corvalith::engine
