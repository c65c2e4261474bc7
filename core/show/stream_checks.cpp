/*
 * Turns running counters into reports on where a stream loses data. Two watchers, one for the
 * output and one for the stages, keep the last sample and unreported losses in a state object
 * owned by the caller. They add up growth between calls and report at most once per gap. A counter
 * that goes backwards is taken as a restart and becomes the new baseline. The upload check keeps
 * no state and compares the rate needed with the measured one.
 */
#include "core/show/stream_checks.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/json/members.hpp"
#include "base/saturating.hpp"

namespace corvalith::core {

namespace {

using json::object_member;
using json::count_of;
using base::add_saturating;

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// The causes are matched by their exact text, so these strings must stay the same as those set in
// watch_output_stall. Any other text gets the lowest rank.
int rank_of(const std::string& cause) {
  if (cause == "output stalled (0 bytes sent)") return 4;
  if (cause == "sender dropping packets") return 3;
  if (cause == "destination falling behind") return 2;
  return 1;
}

// Makes the sample the new baseline and drops losses not yet reported. Closing the window lets the
// next cause be reported at once, whatever the old start time was.
void start_over(OutputStallWatch& w, const OutputSample& s) {
  w.lag_by_name.clear();
  w.connected_by_name.clear();
  w.window_open = false;
  w.dropped_since_report = 0;
  w.cause.reset();
  w.last_ms = s.now_ms;
  w.last_bytes_sent = s.bytes_sent;
  w.last_sender_dropped = s.sender_dropped;
  for (const auto& d : s.destinations) {
    w.lag_by_name[d.name] = d.lag;
    w.connected_by_name[d.name] = d.connected;
  }
  w.started = true;
}

}  // namespace

std::optional<StallReport> watch_output_stall(OutputStallWatch& w, const OutputSample& s) {
  // The unsigned subtractions below rely on this test; without it a restarted counter would wrap
  // to a huge difference.
  if (!w.started || s.now_ms < w.last_ms || s.sender_dropped < w.last_sender_dropped ||
      s.bytes_sent < w.last_bytes_sent) {
    start_over(w, s);
    return std::nullopt;
  }
  // Two samples in the same millisecond would otherwise divide by zero.
  const std::int64_t elapsed = std::max<std::int64_t>(s.now_ms - w.last_ms, 1);
  const std::uint64_t sent = s.bytes_sent - w.last_bytes_sent;
  // Bits per millisecond equal kbps: 1000000 bytes in 2000 ms are 8000000 / 2000 = 4000 kbps. The
  // product and the final value are capped instead of wrapping.
  const std::uint64_t bits = sent > kMax64 / 8 ? kMax64 : sent * 8;
  const auto sender_kbps = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      bits / static_cast<std::uint64_t>(elapsed), kMax32));

  std::uint64_t lag_growth = 0;
  bool disconnected = false;
  for (const auto& d : s.destinations) {
    const auto before = w.lag_by_name.find(d.name);
    // A destination seen for the first time counts from 0, so all of its lag is growth.
    const std::uint64_t previous = before == w.lag_by_name.end() ? 0 : before->second;
    const auto was = w.connected_by_name.find(d.name);
    // Only the change from connected to not connected counts; a destination that stays down is not
    // a new cause on later samples.
    if (was != w.connected_by_name.end() && was->second && !d.connected) disconnected = true;
    w.lag_by_name[d.name] = d.lag;
    w.connected_by_name[d.name] = d.connected;
    // Shrinking lag does not offset growth elsewhere: one going from 10 to 4 and another from 5 to
    // 8 give 3.
    if (d.lag >= previous) lag_growth = add_saturating(lag_growth, d.lag - previous);
  }
  const bool sender_dropped = s.sender_dropped > w.last_sender_dropped;
  w.dropped_since_report = add_saturating(add_saturating(w.dropped_since_report, s.sender_dropped - w.last_sender_dropped), lag_growth);
  // Kept before it is overwritten, because the stall test needs it: an output that had sent
  // nothing before is not called stalled.
  const std::uint64_t previous_bytes = w.last_bytes_sent;
  w.last_ms = s.now_ms;
  w.last_bytes_sent = s.bytes_sent;
  w.last_sender_dropped = s.sender_dropped;

  std::optional<std::string> cause;
  if (s.stall_check && s.quality_pct == 0 && previous_bytes != 0 && sent == 0) {
    cause = "output stalled (0 bytes sent)";
  } else if (sender_dropped) {
    cause = "sender dropping packets";
  } else if (lag_growth > 0) {
    cause = "destination falling behind";
  } else if (disconnected || s.destination_paused) {
    cause = "destination disconnected or paused";
  }
  // The worst cause since the last report is kept while the gap runs; one of equal rank does not
  // replace it.
  if (cause && (!w.cause || rank_of(*cause) > rank_of(*w.cause))) w.cause = std::move(cause);

  if (!w.cause || (w.window_open && s.now_ms - w.window_start_ms < kStallReportGapMs)) return std::nullopt;
  // The exchanges empty the cause and the count, so a loss is reported once. The count covers the
  // time since the last report, but the rate covers only the latest interval.
  StallReport report{*std::exchange(w.cause, std::nullopt), sender_kbps, std::exchange(w.dropped_since_report, 0)};
  w.window_open = true;
  w.window_start_ms = s.now_ms;
  return report;
}

UploadFit classify_upload_fit(UploadFitInput in) {
  UploadFit out;
  std::uint64_t sum = 0;
  std::uint64_t dropped = in.sender_dropped_total;
  for (const auto& d : in.destinations) {
    // Capping after each addition keeps the sum within 32 bits, so the narrowing cast further down
    // loses nothing.
    sum = std::min<std::uint64_t>(sum + d.kbps, kMax32);
    dropped = add_saturating(dropped, d.dropped);
    if (!out.destinations_text.empty()) out.destinations_text += ", ";
    out.destinations_text += d.name + ":" + std::to_string(d.kbps) + "kbps/drop=" + std::to_string(d.dropped);
  }
  if (in.destinations.empty()) out.destinations_text = "none";
  // The need is the largest of the three rates, not their sum.
  out.need_kbps = std::max({in.bitrate_kbps, in.sender_kbps, static_cast<std::uint32_t>(sum)});
  out.has_upload_check = in.measured_by.has_value() && in.measured_upload_kbps > 0;
  if (!out.has_upload_check) {
    out.upload_status = "no_upload_check";
  } else if (in.measured_upload_kbps < out.need_kbps) {
    // With 10000 kbps measured, a need of 10001 exceeds it, 8500 to 10000 is tight and 8499 is
    // within. The products are taken in 64 bits so that large rates cannot overflow.
    out.upload_status = "exceeds_upload";
  } else if (static_cast<std::uint64_t>(out.need_kbps) * 100 < static_cast<std::uint64_t>(in.measured_upload_kbps) * 85) {
    out.upload_status = "within_upload";
  } else {
    out.upload_status = "tight_upload";
  }
  out.measured_by = std::move(in.measured_by);
  out.measured_upload_kbps = in.measured_upload_kbps;
  out.cause = std::move(in.cause);
  out.queue_mb = in.queue_mb;
  out.dropped_delta = in.dropped_delta;
  out.auto_quality_pct = in.auto_quality_pct;
  out.dropped_total = dropped;
  out.sender_kbps = in.sender_kbps;
  return out;
}

StageDropSample stage_drop_sample(std::uint64_t now_ms, const json::Value& stats, std::uint64_t platform_dropped) {
  const auto* engine = object_member(stats, "engine");
  const auto* stream = object_member(stats, "stream");
  StageDropSample s;
  s.now_ms = now_ms;
  s.encode_missed = count_of(engine, "missed_encode");
  // Either counter being present is enough to use the split ones and ignore "lagged".
  const bool split = engine != nullptr && (engine->contains("missed_render") || engine->contains("missed_encode"));
  if (split) {
    s.render_missed = count_of(engine, "missed_render");
  } else {
    const auto lagged = count_of(engine, "lagged");
    // The comparison keeps the unsigned result from wrapping below zero.
    s.render_missed = lagged > s.encode_missed ? lagged - s.encode_missed : 0;
  }
  s.encoder_skipped = count_of(engine, "skipped");
  s.stream_dropped = count_of(stream, "dropped");
  s.platform_dropped = platform_dropped;
  return s;
}

std::optional<StageDropReport> track_stage_drops(StageDropTracker& t, const StageDropSample& s) {
  // The first sample only sets the baseline, as its totals may include losses from before the
  // tracking began.
  if (!t.previous) {
    t.previous = s;
    return std::nullopt;
  }
  const auto& p = *t.previous;
  // One counter going backwards resets all of them, including unreported losses and the time of
  // the last report.
  if (s.render_missed < p.render_missed || s.encode_missed < p.encode_missed ||
      s.encoder_skipped < p.encoder_skipped || s.stream_dropped < p.stream_dropped ||
      s.platform_dropped < p.platform_dropped) {
    t = StageDropTracker{};
    t.previous = s;
    return std::nullopt;
  }
  t.render = add_saturating(t.render, s.render_missed - p.render_missed);
  // Frames missed in encoding and frames the encoder skipped count as one stage.
  t.encode = add_saturating(t.encode, add_saturating(s.encode_missed - p.encode_missed, s.encoder_skipped - p.encoder_skipped));
  t.stream = add_saturating(t.stream, s.stream_dropped - p.stream_dropped);
  t.platform = add_saturating(t.platform, s.platform_dropped - p.platform_dropped);
  t.previous = s;
  const std::uint64_t network = add_saturating(t.stream, t.platform);
  if (t.render == 0 && t.encode == 0 && network == 0) return std::nullopt;
  // Losses held back by the gap stay in the totals and go out with the next report that is
  // allowed.
  if (t.reported && s.now_ms - t.last_report_ms < kStageReportGapMs) return std::nullopt;
  std::string why;
  // Joins the stages that lost something, in a fixed order: render and network losses give "render
  // + network".
  const auto name = [&](bool lost, const char* stage) {
    if (!lost) return;
    if (!why.empty()) why += " + ";
    why += stage;
  };
  name(t.render > 0, "render");
  name(t.encode > 0, "encode");
  name(network > 0, "network");
  StageDropReport report{std::move(why), t.render, t.encode, network, t.stream, t.platform};
  // Cleared only after the report has copied them, so the next report starts from zero.
  t.render = t.encode = t.stream = t.platform = 0;
  t.reported = true;
  t.last_report_ms = s.now_ms;
  return report;
}

}  // namespace corvalith::core
