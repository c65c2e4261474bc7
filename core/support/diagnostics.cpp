/*
 * Builds the support report and works out likely causes of trouble from the collected facts.
 * prepare_support_report sorts and trims the streams, has compute_likely_causes run its checks,
 * moves the facts into the report and redacts the result last. Each check reads the input and
 * appends its causes to a shared list, without looking at what other checks found. The stream
 * check works on figures that newest_streams and stream_figures condense beforehand. The final
 * sort makes the order of causes independent of the order of checks.
 */
#include "core/support/diagnostics.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/model/connector_health.hpp"
#include "core/support/redact.hpp"

namespace corvalith::core {
namespace {

// Both limits are exclusive: 2048 MB free gives no cause, 2047 a warning, 512 still a warning and
// 511 a critical cause. The texts in check_disk repeat these figures in words and must change with
// them.
constexpr std::uint64_t kDiskCriticalMb = 512;
constexpr std::uint64_t kDiskLowMb = 2048;
// Both percentages are inclusive and serve dropped as well as skipped frames. Render lag uses the
// notice limit but never becomes critical.
constexpr double kNoticePct = 2.0;
constexpr double kCriticalPct = 10.0;
// Frame time may exceed its budget by 15 percent. At 60 fps the budget is 16.67 ms, so a stream
// counts from just above 19.17 ms.
constexpr double kFrameBudgetSlack = 1.15;
constexpr std::size_t kMismatchListed = 4;
constexpr std::size_t kLogLinesShown = 3;
constexpr std::size_t kLogDetailChars = 240;

using Streams = std::vector<const StreamHealthRecord*>;

// Newest first; a stable sort keeps records with equal starts in the order
// the caller gave them.
template <class Record>
void sort_newest_first(std::vector<Record>& list, auto started_at) {
  std::stable_sort(list.begin(), list.end(),
                   [&](const Record& a, const Record& b) { return started_at(a) > started_at(b); });
}

// Sorts pointers, not records, so the input keeps its order and must outlive the result. It sorts
// here as well because compute_likely_causes can be called directly with unsorted streams.
Streams newest_streams(const std::vector<StreamHealthRecord>& all) {
  Streams out;
  out.reserve(all.size());
  for (const auto& r : all) out.push_back(&r);
  sort_newest_first(out, [](const StreamHealthRecord* r) { return r->started_at; });
  if (out.size() > kReportStreams) out.resize(kReportStreams);
  return out;
}

// Compares before adding, since an unsigned sum would wrap round to a small number and hide the
// drops. Sums that do not fit stay at the largest value.
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// A stream without frames counts as 0 percent, which avoids a division by zero and raises no
// cause.
double percent(std::uint64_t part, std::uint64_t whole) {
  if (whole == 0) return 0.0;
  return static_cast<double>(part) * 100.0 / static_cast<double>(whole);
}

std::string one_decimal(double v) { return fmt::format("{:.1f}", v); }

struct FrameTime {
  double frame_ms = 0;
  double budget_ms = 0;
};

// The largest figures over the selected streams.
struct StreamFigures {
  double drop_pct = 0;
  double skip_pct = 0;
  double lag_pct = 0;
  std::uint32_t reconnects = 0;
  std::optional<std::string> failed;  // "platform: error" of the first failed destination
  std::optional<FrameTime> frame_time;
};

// Each figure is the largest on its own, so drops and lag may come from different streams.
// Reconnects is the highest count of one destination, not a sum. As the streams arrive newest
// first, the failure kept is from the newest stream that has one.
StreamFigures stream_figures(const Streams& streams) {
  StreamFigures f;
  for (const StreamHealthRecord* s : streams) {
    std::uint64_t dest_dropped = 0;
    std::uint64_t dest_total = 0;
    for (const auto& d : s->destinations) {
      dest_dropped = add_saturating(dest_dropped, d.dropped_frames);
      dest_total = add_saturating(dest_total, d.total_frames);
      f.reconnects = std::max(f.reconnects, d.reconnects);
      if (!f.failed && d.state == "failed") {
        f.failed = fmt::format("{}: {}", d.platform, d.last_error ? std::string_view(*d.last_error) : "stream failed");
      }
    }
    // Takes the larger of the stream's own count and the destinations' sum, above and below the
    // line separately. With 1000 rendered frames, no drops of its own, and two destinations
    // dropping 30 and 10 of 1000 each, this is 40 of 2000, or 2 percent.
    f.drop_pct = std::max(f.drop_pct, percent(std::max(s->dropped_frames, dest_dropped),
                                              std::max(s->rendered_frames, dest_total)));
    f.skip_pct = std::max(f.skip_pct, percent(s->skipped_frames, s->rendered_frames));
    f.lag_pct = std::max(f.lag_pct, percent(s->lagged_frames, s->rendered_frames));
    // A target of 0 has no budget to compare with and would divide by zero.
    if (s->fps_target > 0) {
      const double budget = 1000.0 / s->fps_target;
      const bool candidate = s->frame_ms > kFrameBudgetSlack * budget;
      // A later stream replaces the first candidate only with a strictly longer frame time.
      if (candidate && (!f.frame_time || s->frame_ms > f.frame_time->frame_ms)) {
        f.frame_time = FrameTime{s->frame_ms, budget};
      }
    }
  }
  return f;
}

template <class Items>
std::string join(const Items& items, std::string_view sep) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += sep;
    out += item;
  }
  return out;
}

// A cause; the title and detail are the only texts that vary.
LikelyCause cause(Severity severity, std::string_view code, std::string title, std::string detail,
                  std::string_view recommendation) {
  return LikelyCause{severity, std::string(code), std::move(title), std::move(detail), std::string(recommendation)};
}

// The first crash is named as the most recent without sorting, so the caller must supply the list
// newest first.
void check_crashes(const SupportReportInput& in, std::vector<LikelyCause>& out) {
  if (in.crashes.empty()) return;
  out.push_back(cause(Severity::Critical, "crash_dumps_present",
                      fmt::format("{} crash dump(s) found on disk", in.crashes.size()),
                      "Most recent crash artifact: " + in.crashes.front().filename,
                      "Share this archive with support and test in Safe Mode (Help > Restart in Safe Mode) if crashes "
                      "continue."));
}

// Title and detail are chosen by different flags. With both set, the title speaks of Safe Mode and
// the detail of the leftover marker; with Safe Mode alone, the detail explains what is held off.
void check_unclean_exit(const SupportReportInput& in, std::vector<LikelyCause>& out) {
  if (!in.safe_mode && !in.unclean_exit) return;
  out.push_back(cause(Severity::Warning, "unclean_exit_safe_mode",
                      in.safe_mode ? "Corvalith is running in Safe Mode" : "Previous session exited unexpectedly",
                      in.unclean_exit ? "Startup detected a leftover running marker from an unclean shutdown."
                                      : "Third-party plugins and VST3 filters are held off in Safe Mode.",
                      "Try streaming with Safe Mode first to rule out a third-party plugin or capture filter."));
}

// A blank adapter name counts as no hardware, even when is_software is false, and decides the
// detail text if both apply.
void check_gpu(const SupportReportInput& in, std::vector<LikelyCause>& out) {
  const bool blank = base::trim(in.gpu.name).empty();
  if (!blank && !in.gpu.is_software) return;
  out.push_back(cause(Severity::Critical, "gpu_software_fallback", "Hardware GPU compositing is unavailable",
                      blank ? std::string("No hardware graphics adapter reported")
                            : fmt::format("Adapter '{}' is running in software mode ({})", in.gpu.name,
                                          in.gpu.device_type),
                      "Update your graphics driver or switch to your dedicated GPU for smooth frame compositing."));
}

void check_disk(const SupportReportInput& in, std::vector<LikelyCause>& out) {
  // An unknown amount of free space gives no cause.
  if (!in.disk_free_mb || *in.disk_free_mb >= kDiskLowMb) return;
  const std::uint64_t mb = *in.disk_free_mb;
  if (mb < kDiskCriticalMb) {
    out.push_back(cause(Severity::Critical, "disk_space_low",
                        fmt::format("Critically low free disk space ({} MB left)", mb),
                        "Recordings and crash dumps can fail when free space falls below 512 MB.",
                        "Free up disk space or move your recording folder to another drive."));
  } else {
    out.push_back(cause(Severity::Warning, "disk_space_low", fmt::format("Low free disk space ({} MB left)", mb),
                        "Less than 2 GB remains on the data/recording drive.",
                        "Clean up older recordings before long streams."));
  }
}

// Drops, reconnects and a failed destination share one cause, with the signs listed in its detail,
// such as "2.5% network frame drops; 3 reconnect(s)".
void check_streams(const StreamFigures& f, std::vector<LikelyCause>& out) {
  if (f.drop_pct >= kNoticePct || f.reconnects > 0 || f.failed) {
    std::vector<std::string> items;
    if (f.drop_pct >= kNoticePct) items.push_back(one_decimal(f.drop_pct) + "% network frame drops");
    if (f.reconnects > 0) items.push_back(fmt::format("{} reconnect(s)", f.reconnects));
    if (f.failed) items.push_back(*f.failed);
    // Severity depends on the drops alone: a failed destination without drops remains a warning.
    out.push_back(cause(f.drop_pct >= kCriticalPct ? Severity::Critical : Severity::Warning, "stream_network_drops",
                        "Network instability or dropped frames in recent stream(s)", join(items, "; "),
                        "Use wired Ethernet if possible, lower video bitrate, or turn on Auto Quality / Upload "
                        "protection in Go live."));
  }
  if (f.skip_pct >= kNoticePct) {
    out.push_back(cause(f.skip_pct >= kCriticalPct ? Severity::Critical : Severity::Warning, "stream_encoder_overload",
                        "Video encoder skipped " + one_decimal(f.skip_pct) + "% of frames in a recent stream",
                        "The encoder fell behind real time while encoding output frames.",
                        "Prefer a hardware encoder (VideoToolbox/NVENC/AMF/QSV) or reduce output resolution / frame "
                        "rate."));
  }
  // A long frame time is enough by itself, so the detail can report a lag of 0.0% next to it.
  if (f.lag_pct >= kNoticePct || f.frame_time) {
    std::string detail =
        f.frame_time ? fmt::format("Render lag reached {}% and frame draw time hit {} ms (target budget {} ms).",
                                   one_decimal(f.lag_pct), one_decimal(f.frame_time->frame_ms),
                                   one_decimal(f.frame_time->budget_ms))
                     : "Compositor lagged " + one_decimal(f.lag_pct) + "% of frames in a recent stream.";
    out.push_back(cause(Severity::Warning, "stream_render_lag", "GPU compositor lagged behind canvas frame rate",
                        std::move(detail),
                        "Cap game frame rate below GPU saturation or trim heavy animated browser/filter sources."));
  }
}

void check_audio(const SupportReportInput& in, std::vector<LikelyCause>& out) {
  const AudioInfo& a = in.audio;
  // A mix rate of 0 means there is nothing to compare the devices with. The input check further
  // down runs regardless.
  if (a.studio_sample_rate_hz != 0) {
    std::vector<std::string> mismatched;
    for (const auto& d : a.devices) {
      // A device that reports no rate is passed over, not counted as a mismatch.
      if (!d.sample_rate_hz || *d.sample_rate_hz == a.studio_sample_rate_hz) continue;
      // Further mismatches are left out of the detail once four are listed.
      if (mismatched.size() < kMismatchListed) {
        mismatched.push_back(fmt::format("{} ({} at {} Hz)", d.name, d.kind, *d.sample_rate_hz));
      }
    }
    if (!mismatched.empty()) {
      out.push_back(cause(Severity::Warning, "audio_sample_rate_mismatch",
                          fmt::format("Audio device sample rate differs from Corvalith's {} Hz mix",
                                      a.studio_sample_rate_hz),
                          "Mismatched devices: " + join(mismatched, ", "),
                          "Set OS audio devices and Studio Settings > Audio to the same sample rate (usually 48000 "
                          "Hz) to avoid clock drift."));
    }
  }
  const bool has_input =
      std::any_of(a.devices.begin(), a.devices.end(), [](const AudioDeviceInfo& d) { return d.kind == "input"; });
  // An empty device list means something only where enumeration is supported.
  if (a.enumeration_supported && !has_input) {
    out.push_back(cause(Severity::Info, "no_audio_input", "No microphone / audio input devices detected",
                        "Audio input device enumeration returned no active capture hardware.",
                        "Check microphone USB connection or OS Microphone privacy permissions."));
  }
}

void check_connectors(const SupportReportInput& in, std::vector<LikelyCause>& out) {
  std::vector<std::string> items;
  // Holds the scan position across calls. The loop ends when first_connection_problem returns
  // nothing, so it relies on that call to move the position forward.
  std::size_t at = 0;
  while (auto item = first_connection_problem(in.connectors, at)) items.push_back(std::move(*item));
  if (items.empty()) return;
  out.push_back(cause(Severity::Warning, "connector_auth_issue", "One or more platform connections need attention",
                      join(items, "; "), "Reconnect affected platform accounts in Settings > Accounts."));
}

void check_logs(const SupportReportInput& in, std::vector<LikelyCause>& out) {
  const auto& lines = in.log_error_lines;
  if (lines.empty()) return;
  std::vector<std::string_view> newest;
  // Reads from the back, so the lines must come oldest first: a, b, c, d gives "d | c | b". The
  // title still counts all lines.
  for (auto it = lines.rbegin(); it != lines.rend() && newest.size() < kLogLinesShown; ++it) newest.push_back(*it);
  std::string detail = join(newest, " | ");
  // Length is measured in characters, so the cut cannot split a UTF-8 sequence. It keeps 239
  // characters and the ellipsis makes 240.
  if (base::count_chars(detail) > kLogDetailChars) {
    detail = std::string(base::take_chars(detail, kLogDetailChars - 1)) + "\u2026";
  }
  out.push_back(cause(Severity::Warning, "recent_log_errors",
                      fmt::format("{} error line(s) found in recent application logs", lines.size()),
                      std::move(detail), "Inspect logs/corvalith.log inside this archive for full timestamps."));
}

void check_encoders(const SupportReportInput& in, std::vector<LikelyCause>& out) {
  std::optional<std::string_view> selected;
  // An explicit stream encoder wins over the selected mark in the list. If neither exists,
  // selected stays empty and does not equal any encoder id below.
  if (in.stream_encoder_id) {
    selected = *in.stream_encoder_id;
  } else {
    const auto it =
        std::find_if(in.encoders.begin(), in.encoders.end(), [](const EncoderInfo& e) { return e.selected; });
    if (it != in.encoders.end()) selected = it->id;
  }
  const bool any_hardware =
      std::any_of(in.encoders.begin(), in.encoders.end(), [](const EncoderInfo& e) { return e.hardware; });
  if (selected == "obs_x264" && any_hardware) {
    out.push_back(cause(Severity::Info, "software_encoder_selected",
                        "Using software (CPU) x264 encoder while hardware encoding is available",
                        "CPU software encoding increases thermal/CPU load compared to GPU hardware encoders.",
                        "Switch the stream video encoder to Hardware in Studio Settings > Output unless x264 is "
                        "intentional."));
  }
  // Excludes the cause above, which needs a hardware encoder in the list. An empty list gives no
  // warning, since it says nothing about the machine.
  if (!in.encoders.empty() && !any_hardware) {
    out.push_back(cause(Severity::Warning, "no_hardware_encoder", "No hardware video encoder detected",
                        "Only CPU software encoding (x264) is currently listed.",
                        "Verify GPU drivers are installed so hardware encoding stays available."));
  }
}

void redact(std::string& text, const KnownValues& known) { text = redact_text(text, known); }
// An absent value stays absent instead of becoming an empty string.
void redact(std::optional<std::string>& text, const KnownValues& known) {
  if (text) redact(*text, known);
}

// Also goes through the nested destinations and their log, whose names and errors are free text.
void redact_stream(StreamHealthRecord& r, const KnownValues& known) {
  redact(r.id, known);
  redact(r.canvas, known);
  redact(r.encoder_id, known);
  for (auto& issue : r.issues) redact(issue, known);
  for (auto& d : r.destinations) {
    redact(d.platform, known);
    redact(d.target, known);
    redact(d.state, known);
    redact(d.last_error, known);
  }
  for (auto& e : r.destination_log) {
    redact(e.id, known);
    redact(e.name, known);
  }
}

// Runs on the assembled report, causes included, because their titles and details quote adapter
// names, device names and log lines. Nothing visits the members automatically, so a text field
// added to the report needs its own line here.
void redact_report(SupportReport& r, const KnownValues& known) {
  for (auto& c : r.likely_causes) {
    redact(c.title, known);
    redact(c.detail, known);
    redact(c.recommendation, known);
  }
  redact(r.os.name, known);
  redact(r.os.version, known);
  redact(r.os.long_version, known);
  redact(r.os.kernel_version, known);
  redact(r.gpu.name, known);
  redact(r.gpu.backend, known);
  redact(r.gpu.device_type, known);
  redact(r.gpu.driver, known);
  redact(r.gpu.driver_info, known);
  redact(r.gpu.active_renderer, known);
  for (auto& e : r.encoders) {
    redact(e.id, known);
    redact(e.label, known);
    redact(e.codec, known);
  }
  redact(r.audio.monitoring_device, known);
  for (auto& d : r.audio.devices) {
    redact(d.kind, known);
    redact(d.name, known);
  }
  for (auto& s : r.last_streams) redact_stream(s, known);
  for (auto& c : r.crashes) {
    redact(c.filename, known);
    redact(c.kind, known);
    redact(c.summary, known);
  }
  for (auto& c : r.connectors) {
    redact(c.state, known);
    redact(c.detail, known);
  }
  for (auto& name : r.logs_included) redact(name, known);
}

}  // namespace

// Can be called on its own: it leaves the input unchanged and does not need the streams sorted.
// Its texts are not yet redacted; prepare_support_report does that afterwards.
std::vector<LikelyCause> compute_likely_causes(const SupportReportInput& input) {
  std::vector<LikelyCause> out;
  check_crashes(input, out);
  check_unclean_exit(input, out);
  check_gpu(input, out);
  check_disk(input, out);
  check_streams(stream_figures(newest_streams(input.last_streams)), out);
  check_audio(input, out);
  check_connectors(input, out);
  check_logs(input, out);
  check_encoders(input, out);
  // Severity compares by enumerator order, then the code decides. A code appears at most once per
  // run, so no two causes tie and the result is the same each time.
  std::sort(out.begin(), out.end(), [](const LikelyCause& a, const LikelyCause& b) {
    if (a.severity != b.severity) return a.severity < b.severity;
    return a.code < b.code;
  });
  return out;
}

// Takes the input by value so that its parts can be moved into the report. Log lines are not
// copied over as such; they reach the report through the detail of the log cause.
SupportReport prepare_support_report(SupportReportInput input, std::span<const std::string> secrets,
                                     std::span<const std::string> user_names) {
  if (input.last_streams.size() > 1) {
    sort_newest_first(input.last_streams, [](const StreamHealthRecord& r) { return r.started_at; });
  }
  if (input.last_streams.size() > kReportStreams) input.last_streams.resize(kReportStreams);

  SupportReport report;
  // Must come before the moves below, which would leave the checks with emptied strings and lists.
  report.likely_causes = compute_likely_causes(input);
  report.generated_at = input.generated_at;
  report.app = std::move(input.app);
  report.os = std::move(input.os);
  report.gpu = std::move(input.gpu);
  report.encoders = std::move(input.encoders);
  report.audio = std::move(input.audio);
  report.last_streams = std::move(input.last_streams);
  report.crashes = std::move(input.crashes);
  report.connectors = std::move(input.connectors);
  report.logs_included = std::move(input.logs_included);
  report.disk_free_mb = input.disk_free_mb;
  report.safe_mode = input.safe_mode;
  report.unclean_exit = input.unclean_exit;

  // Comes last so that both the moved facts and the texts made from them are covered.
  redact_report(report, prepare_known_values(secrets, user_names));
  return report;
}

}  // namespace corvalith::core
