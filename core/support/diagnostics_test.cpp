/*
 * Feeds hand-built facts to the cause finder and to the report preparation, then compares the
 * results as plain text. The inputs start from a baseline that yields no causes, apart from the
 * redaction test, which fills its input with a secret. Small builders supply streams, destinations
 * and audio devices, and causes are flattened to one line each so that a table can state severity,
 * code, title and detail together. Later tests cover the order of causes, the choice of the five
 * newest streams, the redaction and the exact JSON of a finished report.
 */
#include "core/support/diagnostics.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

// Nothing remarkable: a named hardware adapter and nothing else.
SupportReportInput quiet() {
  // The adapter name has to hold visible text: a blank one, even of tabs and ideographic spaces,
  // raises the critical gpu_software_fallback, which would then turn up in the cases built on this
  // baseline.
  SupportReportInput in;
  in.gpu.name = "NVIDIA GeForce RTX 3060";
  in.gpu.device_type = "DiscreteGpu";
  return in;
}

// The id follows from the start time, so stream(30) is "s30" and a test can check order by id
// alone. With the default of 1000 rendered frames, ten counted frames make one percent.
StreamHealthRecord stream(std::int64_t started_at, std::uint64_t rendered = 1000) {
  StreamHealthRecord r;
  r.id = "s" + std::to_string(started_at);
  r.started_at = started_at;
  r.rendered_frames = rendered;
  return r;
}

// Fills the snapshot by position, so a change to the member order must be followed here. The
// bitrate is fixed at 6000, and round-trip time and loss stay unset. The platform is the
// lower-case text "twitch", which is how a failed destination is named in the expected details.
DestinationHealthSnapshot destination(std::string state, std::uint64_t dropped, std::uint64_t total,
                                      std::uint32_t reconnects = 0, std::optional<std::string> error = {}) {
  return {"twitch", "main", std::move(state), 6000, dropped, total, std::nullopt, std::nullopt, reconnects,
          std::move(error)};
}

// An empty rate stands for a device whose rate is unknown; such a device is passed over in the
// comparison with the Studio rate. The list of supported rates and the channel count stay empty.
AudioDeviceInfo device(std::string kind, std::string name, std::optional<std::uint32_t> rate) {
  return {std::move(kind), std::move(name), false, rate, {}, std::nullopt};
}

// "severity code: title | detail" of every cause, in order.
std::vector<std::string> summary(const std::vector<LikelyCause>& causes) {
  // The severity is written through its JSON form and so keeps its quotes, which is why the
  // expected lines begin with \"critical\" or \"warning\". The recommendation is not part of the
  // line; OrderedBySeverityThenCode compares one in full.
  std::vector<std::string> out;
  for (const auto& c : causes) {
    out.push_back(fmt::format("{} {}: {} | {}", json::to_text(c.severity), c.code, c.title, c.detail));
  }
  return out;
}

using Strings = std::vector<std::string>;

// Several values sit right beside a finding: 2048 MB is the first amount of free space that no
// longer warns, a connected platform is listed but needs no attention, and the stream has rendered
// frames with no drops, skips or lag.
TEST(SupportReportCauses, NothingRemarkable) {
  EXPECT_TRUE(compute_likely_causes(quiet()).empty());
  SupportReportInput in = quiet();
  in.disk_free_mb = 2048;
  in.audio.devices = {device("output", "Speakers", 48000)};  // the Studio rate unknown: no comparison
  in.connectors = {{Platform::Twitch, "connected", std::nullopt}};
  in.last_streams = {stream(1)};
  EXPECT_TRUE(compute_likely_causes(in).empty());
}

// A case names the complete list of causes it expects, so a check that fires in addition fails the
// case just as a missing one does. An empty list states that nothing may be found.
TEST(SupportReportCauses, EachCheck) {
  struct Case {
    std::string_view label;
    std::function<void(SupportReportInput&)> setup;
    Strings want;
  };
  // The list is captured by copy because the returned function is stored in the table and runs
  // after this helper has returned; a reference to the parameter would dangle by then.
  const auto streams = [](std::vector<StreamHealthRecord> list) {
    return [list](SupportReportInput& in) { in.last_streams = list; };
  };
  // The rendered count is separate from the destination's total so that the two can disagree. With
  // 10 rendered frames and a destination at 25 of 1000, the larger figures count and give 2.5%.
  // With zero on both sides there is nothing to divide by, and 50 dropped frames raise no cause.
  const auto with_destination = [](DestinationHealthSnapshot d, std::uint64_t rendered = 1000) {
    StreamHealthRecord s = stream(1, rendered);
    s.destinations = {std::move(d)};
    return std::vector<StreamHealthRecord>{s};
  };
  // The budget of a frame is 1000 ms divided by the target rate, so 60 fps gives 16.7 ms. The
  // cases place the limit between 19.1 and 19.2 ms, roughly 1.15 times the budget. A target of 0
  // has no budget, so even 500 ms is not judged.
  const auto frames = [](std::uint32_t fps, double frame_ms) {
    StreamHealthRecord s = stream(1);
    s.fps_target = fps;
    s.frame_ms = frame_ms;
    return std::vector<StreamHealthRecord>{s};
  };
  // All three counts are measured against 1000 rendered frames: 20 is 2.0% and 125 is 12.5%. The
  // limits are inclusive, as exactly 20 drops already warn and exactly 100 are critical, while 19
  // stay silent.
  const auto counters = [](std::uint64_t dropped, std::uint64_t skipped, std::uint64_t lagged) {
    StreamHealthRecord s = stream(1);
    s.dropped_frames = dropped;
    s.skipped_frames = skipped;
    s.lagged_frames = lagged;
    return std::vector<StreamHealthRecord>{s};
  };
  const auto disk = [](std::optional<std::uint64_t> mb) {
    return [mb](SupportReportInput& in) { in.disk_free_mb = mb; };
  };
  // Lines are given oldest first, as in a log. The detail turns them round and takes three, so
  // "one" is missing from the four-line case although the title still counts it.
  const auto logs = [](Strings lines) { return [lines](SupportReportInput& in) { in.log_error_lines = lines; }; };
  // Followed by two accented letters this makes 241 characters but 243 bytes. The expected text
  // keeps the 239 letters and adds the ellipsis, 240 characters in all, so the limit counts
  // characters rather than bytes and includes the ellipsis.
  const std::string a239(239, 'a');

  // Limits are tested from both sides where they lie close together. For the disk, 511 MB is
  // critical, 512 and 2047 MB warn and 2048 MB is enough. Safe Mode together with an unclean exit
  // gives one cause, not two: the title follows Safe Mode and the detail follows the leftover
  // marker.
  const Case cases[] = {
      {"crashes",
       [](SupportReportInput& in) { in.crashes = {{"newest.dmp", 5, 10, "minidump", true, {}}, {"old.dmp"}}; },
       {"\"critical\" crash_dumps_present: 2 crash dump(s) found on disk | Most recent crash artifact: newest.dmp"}},
      {"safe mode and unclean exit",
       [](SupportReportInput& in) { in.safe_mode = in.unclean_exit = true; },
       {"\"warning\" unclean_exit_safe_mode: Corvalith is running in Safe Mode | Startup detected a leftover running "
        "marker from an unclean shutdown."}},
      {"safe mode", [](SupportReportInput& in) { in.safe_mode = true; },
       {"\"warning\" unclean_exit_safe_mode: Corvalith is running in Safe Mode | Third-party plugins and VST3 filters "
        "are held off in Safe Mode."}},
      {"unclean exit", [](SupportReportInput& in) { in.unclean_exit = true; },
       {"\"warning\" unclean_exit_safe_mode: Previous session exited unexpectedly | Startup detected a leftover "
        "running marker from an unclean shutdown."}},
      {"gpu name of spaces", [](SupportReportInput& in) { in.gpu.name = " \t\u3000"; },
       {"\"critical\" gpu_software_fallback: Hardware GPU compositing is unavailable | No hardware graphics adapter "
        "reported"}},
      {"software gpu",
       [](SupportReportInput& in) {
         // The leading space must come through in the detail: blanks matter when deciding whether
         // a name is present, but the name is shown as it was reported.
         in.gpu = {" llvmpipe", "Vulkan", "Cpu", "", "", true, std::nullopt};
       },
       {"\"critical\" gpu_software_fallback: Hardware GPU compositing is unavailable | Adapter ' llvmpipe' is running "
        "in software mode (Cpu)"}},
      {"disk 511", disk(511),
       {"\"critical\" disk_space_low: Critically low free disk space (511 MB left) | Recordings and crash dumps can "
        "fail when free space falls below 512 MB."}},
      {"disk 512", disk(512),
       {"\"warning\" disk_space_low: Low free disk space (512 MB left) | Less than 2 GB remains on the "
        "data/recording drive."}},
      {"disk 2047", disk(2047),
       {"\"warning\" disk_space_low: Low free disk space (2047 MB left) | Less than 2 GB remains on the "
        "data/recording drive."}},
      {"disk 2048", disk(2048), {}},
      {"disk unknown", disk(std::nullopt), {}},
      {"drops of exactly 2%", streams(counters(20, 0, 0)),
       {"\"warning\" stream_network_drops: Network instability or dropped frames in recent stream(s) | 2.0% network "
        "frame drops"}},
      {"drops of exactly 10%", streams(counters(100, 0, 0)),
       {"\"critical\" stream_network_drops: Network instability or dropped frames in recent stream(s) | 10.0% network "
        "frame drops"}},
      {"drops below 2%", streams(counters(19, 0, 0)), {}},
      // The destinations' sums count when larger than the stream's own figures.
      {"destination drops and reconnects", streams(with_destination(destination("live", 25, 1000, 3), 10)),
       {"\"warning\" stream_network_drops: Network instability or dropped frames in recent stream(s) | 2.5% network "
        "frame drops; 3 reconnect(s)"}},
      {"reconnects alone", streams(with_destination(destination("live", 0, 1000, 3))),
       {"\"warning\" stream_network_drops: Network instability or dropped frames in recent stream(s) | 3 "
        "reconnect(s)"}},
      {"failed destination", streams(with_destination(destination("failed", 0, 1000, 0, "connection refused"))),
       {"\"warning\" stream_network_drops: Network instability or dropped frames in recent stream(s) | twitch: "
        "connection refused"}},
      {"failed without error", streams(with_destination(destination("failed", 0, 0))),
       {"\"warning\" stream_network_drops: Network instability or dropped frames in recent stream(s) | twitch: "
        "stream failed"}},
      {"no frames at all", streams(with_destination(destination("live", 50, 0), 0)), {}},
      {"skips of 2%", streams(counters(0, 20, 0)),
       {"\"warning\" stream_encoder_overload: Video encoder skipped 2.0% of frames in a recent stream | The encoder "
        "fell behind real time while encoding output frames."}},
      {"skips of 12.5%", streams(counters(0, 125, 0)),
       {"\"critical\" stream_encoder_overload: Video encoder skipped 12.5% of frames in a recent stream | The encoder "
        "fell behind real time while encoding output frames."}},
      {"lag of 3%", streams(counters(0, 0, 30)),
       {"\"warning\" stream_render_lag: GPU compositor lagged behind canvas frame rate | Compositor lagged 3.0% of "
        "frames in a recent stream."}},
      {"frame time 19.1 ms at 60 fps", streams(frames(60, 19.1)), {}},
      {"frame time 19.2 ms at 60 fps", streams(frames(60, 19.2)),
       {"\"warning\" stream_render_lag: GPU compositor lagged behind canvas frame rate | Render lag reached 0.0% and "
        "frame draw time hit 19.2 ms (target budget 16.7 ms)."}},
      {"frame time without a target", streams(frames(0, 500)), {}},
      {"the larger frame time wins",
       [&](SupportReportInput& in) {
         // All four streams start at the same time, so they keep their given order, and "first" in
         // the tie below means first in this list. 25 ms is over the 16.7 ms budget and is the
         // value to beat.
         in.last_streams = frames(60, 25);
         in.last_streams.push_back(frames(30, 40)[0]);   // over its budget of 33.3, larger
         // The budget in the text tells the two 40 ms streams apart: if the later one took over,
         // the detail would say 16.7 ms instead of 33.3 ms.
         in.last_streams.push_back(frames(60, 40)[0]);   // equal: the first stays
         // 9 ms against a budget of 8.3 ms is a ratio of 1.08, below the limit. Being last, it
         // would also show up if later streams simply replaced earlier ones.
         in.last_streams.push_back(frames(120, 9)[0]);   // smaller
       },
       {"\"warning\" stream_render_lag: GPU compositor lagged behind canvas frame rate | Render lag reached 0.0% and "
        "frame draw time hit 40.0 ms (target budget 33.3 ms)."}},
      {"five mismatched devices",
       [](SupportReportInput& in) {
         // The comparison needs a known Studio rate; without this line none of the devices below
         // would be reported.
         in.audio.studio_sample_rate_hz = 48000;
         // Five of the seven differ from 48000 Hz, inputs and outputs alike. The detail names the
         // first four in list order, so BT is left out. Speakers match and Cam has no known rate,
         // so neither takes up a place.
         in.audio.devices = {device("input", "Mic", 44100),  device("output", "Speakers", 48000),
                             device("output", "HDMI", 96000), device("input", "Cam", std::nullopt),
                             device("input", "USB", 44100),   device("output", "Dock", 32000),
                             device("output", "BT", 16000)};
       },
       {"\"warning\" audio_sample_rate_mismatch: Audio device sample rate differs from Corvalith's 48000 Hz mix | "
        "Mismatched devices: Mic (input at 44100 Hz), HDMI (output at 96000 Hz), USB (input at 44100 Hz), Dock "
        "(output at 32000 Hz)"}},
      {"no input device",
       [](SupportReportInput& in) {
         // A missing microphone means something only when the platform can list devices at all, so
         // the finding depends on this flag.
         in.audio.enumeration_supported = true;
         // The kind is compared exactly: "Input" with a capital letter does not count as an input
         // device, and the cause is still raised.
         in.audio.devices = {device("output", "Speakers", std::nullopt), device("Input", "Mic", std::nullopt)};
       },
       {"\"info\" no_audio_input: No microphone / audio input devices detected | Audio input device enumeration "
        "returned no active capture hardware."}},
      {"no devices, listing not supported", [](SupportReportInput& in) { in.audio.enumeration_supported = false; },
       {}},
      {"connectors",
       [](SupportReportInput& in) {
         // A state with a detail is written as "error: token expired", one without stands alone,
         // and the connected platform is skipped. Platforms appear here under their display names,
         // unlike the raw text used for destinations.
         in.connectors = {{Platform::Twitch, "error", "token expired"},
                          {Platform::Kick, "connected", std::nullopt},
                          {Platform::Youtube, "sign_in_needed", std::nullopt}};
       },
       {"\"warning\" connector_auth_issue: One or more platform connections need attention | Twitch (error: token "
        "expired); YouTube (sign_in_needed)"}},
      {"log lines, newest first", logs({"one", "two", "three", "four"}),
       {"\"warning\" recent_log_errors: 4 error line(s) found in recent application logs | four | three | two"}},
      {"log detail of 240 characters stays", logs({std::string(234, 'a'), "\u00e9\u00e9\u00e9"}),
       {"\"warning\" recent_log_errors: 2 error line(s) found in recent application logs | \u00e9\u00e9\u00e9 | " +
        std::string(234, 'a')}},
      {"log detail of 241 characters is cut", logs({a239 + "\u00e9\u00e9"}),
       {"\"warning\" recent_log_errors: 1 error line(s) found in recent application logs | " + a239 + "\u2026"}},
      {"x264 named by the stream, no hardware",
       [](SupportReportInput& in) {
         // The stream's encoder id alone decides here, since the entry below is not marked as
         // selected.
         in.stream_encoder_id = "obs_x264";
         in.encoders = {{"obs_x264", "x264", false, "H.264", false}};
       },
       {"\"warning\" no_hardware_encoder: No hardware video encoder detected | Only CPU software encoding (x264) is "
        "currently listed."}},
      {"x264 selected while hardware exists",
       [](SupportReportInput& in) {
         // With no stream encoder id set, the entry marked as selected is taken as the one in use.
         // The listed hardware encoder lowers the finding from a warning to info.
         in.encoders = {{"ffmpeg_hardware", "Hardware", true, "H.264", false},
                        {"obs_x264", "x264", false, "H.264", true}};
       },
       {"\"info\" software_encoder_selected: Using software (CPU) x264 encoder while hardware encoding is available | "
        "CPU software encoding increases thermal/CPU load compared to GPU hardware encoders."}},
      {"the stream's encoder over the Studio's selection",
       [](SupportReportInput& in) {
         // The stream used hardware, so the x264 entry selected in the Studio must not raise
         // software_encoder_selected.
         in.stream_encoder_id = "ffmpeg_hardware";
         in.encoders = {{"ffmpeg_hardware", "Hardware", true, "H.264", false},
                        {"obs_x264", "x264", false, "H.264", true}};
       },
       {}},
  };
  // A fresh baseline per case keeps one setup from leaking into the next, and the label identifies
  // the failing row.
  for (const auto& c : cases) {
    SupportReportInput in = quiet();
    c.setup(in);
    EXPECT_EQ(summary(compute_likely_causes(in)), c.want) << c.label;
  }
}

// The facts are set in an order that differs from the expected one, so the result has to come from
// sorting. By code alone, no_audio_input would come before recent_log_errors; it is last because
// severity is compared first. 1000 MB lies between the two disk limits and therefore gives a
// warning.
TEST(SupportReportCauses, OrderedBySeverityThenCode) {
  SupportReportInput in = quiet();
  in.crashes = {{"a.dmp"}};                                  // critical
  in.log_error_lines = {"boom"};                             // warning recent_log_errors
  in.safe_mode = true;                                       // warning unclean_exit_safe_mode
  in.disk_free_mb = 1000;                                    // warning disk_space_low
  in.audio.enumeration_supported = true;                     // info
  const auto causes = compute_likely_causes(in);
  std::vector<std::string> codes;
  for (const auto& c : causes) codes.push_back(c.code);
  EXPECT_EQ(codes, (Strings{"crash_dumps_present", "disk_space_low", "recent_log_errors", "unclean_exit_safe_mode",
                            "no_audio_input"}));
  EXPECT_EQ(causes[0].recommendation,
            "Share this archive with support and test in Safe Mode (Help > Restart in Safe Mode) if crashes continue.");
}

TEST(SupportReport, KeepsTheFiveNewestStreams) {
  SupportReportInput in = quiet();
  // The oldest stream would fire every stream check; it falls out first.
  StreamHealthRecord bad = stream(1);
  // 900 of 1000 rendered frames is 90%, far beyond the limits for drops, skips and lag.
  bad.dropped_frames = bad.skipped_frames = bad.lagged_frames = 900;
  // Six streams in mixed order, so one must go. Two share the start 40 to show that equal starts
  // keep their given order.
  in.last_streams = {stream(30), bad, stream(50), stream(20), stream(40), stream(40)};
  // Both streams starting at 40 would otherwise be called "s40", and a swap between them would go
  // unnoticed.
  in.last_streams[5].id = "second";
  const SupportReport r = prepare_support_report(std::move(in), {}, {});
  std::vector<std::string> ids;
  for (const auto& s : r.last_streams) ids.push_back(s.id);
  EXPECT_EQ(ids, (Strings{"s50", "s40", "second", "s30", "s20"}));
  // An empty list shows that the causes come from the five streams kept, not from all six given.
  EXPECT_TRUE(r.likely_causes.empty());

  // The causes alone select the same way.
  SupportReportInput direct = quiet();
  // The bad stream stands first in the list but is the oldest, so choosing by position instead of
  // by start time would fail here.
  direct.last_streams = {bad, stream(2), stream(3), stream(4), stream(5), stream(6)};
  EXPECT_TRUE(compute_likely_causes(direct).empty());
  // Removing the newest leaves five streams, which brings the bad one back in. It then raises one
  // cause each for drops, skips and lag, hence the three below.
  direct.last_streams.pop_back();
  EXPECT_EQ(compute_likely_causes(direct).size(), 3u);
}

// Every free text goes through the redaction; the build constants, the
// platforms, the codes and the numbers stay.
TEST(SupportReport, RedactsEveryFreeText) {
  const std::string secret = "tok_9f8e7d6c";
  // The harmless prefix shows that just the secret is replaced and the text around it stays, as in
  // "x [REDACTED]".
  const std::string leak = "x " + secret;
  SupportReportInput in;
  in.generated_at = 42;
  // The build constants hold the bare secret on purpose: they are exempt from the redaction, and
  // their four copies form the count expected below.
  in.app = {secret, secret, secret, secret};
  in.os = {leak, leak, leak, leak};
  in.gpu = {leak, leak, leak, leak, leak, true, leak};
  in.encoders = {{leak, leak, true, leak, true}};
  // The device kind is a leaking text too, so it is not "input" and no_audio_input fires, while
  // 44100 against 48000 Hz raises the rate mismatch.
  in.audio = {48000, leak, {{leak, leak, true, 44100, {44100}, 2}}, true};
  StreamHealthRecord s = stream(7);
  s.id = s.canvas = leak;
  s.encoder_id = leak;
  s.platforms = {Platform::Twitch};
  s.issues = {leak};
  s.destinations = {{leak, leak, leak, 1, 2, 3, 4u, 0.5f, 1, leak}};
  s.destination_log = {{leak, leak, 9, true}};
  in.last_streams = {s};
  in.crashes = {{leak, 1, 2, leak, true, leak}};
  in.connectors = {{Platform::Kick, "error", leak}};
  in.logs_included = {leak};
  // The report has no member for these lines or for the stream's encoder id. A log line can still
  // reach it inside the detail of recent_log_errors, so the texts of the causes need redacting as
  // well.
  in.log_error_lines = {leak};
  in.stream_encoder_id = leak;
  in.disk_free_mb = 100;

  const std::vector<std::string> secrets = {secret};
  const SupportReport r = prepare_support_report(std::move(in), secrets, {});
  // Searching the whole written report covers nested texts without naming each member.
  const std::string text = json::to_text(r);
  std::size_t seen = 0;
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 1)) ++seen;
  // More than four would mean that a free text was missed, fewer that a build constant was
  // altered.
  EXPECT_EQ(seen, 4u) << text;  // the four build constants
  EXPECT_EQ(r.app.version, secret);
  EXPECT_EQ(r.os.name, "x [REDACTED]");
  EXPECT_EQ(r.last_streams[0].platforms, std::vector<Platform>{Platform::Twitch});
  EXPECT_EQ(r.last_streams[0].destinations[0].kbps, 1u);
  EXPECT_EQ(r.connectors[0].state, "error");
  EXPECT_EQ(r.generated_at, 42);
  EXPECT_EQ(r.disk_free_mb, 100u);
  // The causes were found before the redaction, from the real texts.
  Strings codes;
  for (const auto& c : r.likely_causes) codes.push_back(c.code);
  // Three critical causes, four warnings and one info, each group sorted by code.
  EXPECT_EQ(codes, (Strings{"crash_dumps_present", "disk_space_low", "gpu_software_fallback",
                            "audio_sample_rate_mismatch", "connector_auth_issue", "recent_log_errors",
                            "stream_network_drops", "no_audio_input"}));

  SupportReportInput named = quiet();
  named.gpu.name = "Anna's GPU";
  named.gpu.is_software = true;
  // The user name is given in lower case and still matches "Anna", so case is ignored, and the
  // possessive ending after it stays. The adapter type is still DiscreteGpu, which shows that the
  // software flag alone is enough for the finding.
  const std::vector<std::string> users = {"anna"};
  EXPECT_EQ(prepare_support_report(std::move(named), {}, users).likely_causes[0].detail,
            "Adapter '[REDACTED_USER]'s GPU' is running in software mode (DiscreteGpu)");
}

// Pins the written form as a whole: key names, their order, lower-case severities and platforms,
// and null for unset values instead of a missing key. Renaming, moving or dropping a key fails
// here, which guards whatever reads the report.
TEST(SupportReport, WrittenForm) {
  SupportReport r;
  r.likely_causes = {{Severity::Critical, "a", "t", "d", "r"}, {Severity::Info, "b", "", "", ""}};
  r.connectors = {{Platform::Youtube, "error", std::nullopt}};
  r.crashes = {{"c.dmp", std::nullopt, 3, "minidump", false, std::nullopt}};
  r.audio.devices = {device("input", "Mic", std::nullopt)};
  EXPECT_EQ(json::to_text(r),
            R"({"generated_at":0,"likely_causes":[{"severity":"critical","code":"a","title":"t","detail":"d",)"
            R"("recommendation":"r"},{"severity":"info","code":"b","title":"","detail":"","recommendation":""}],)"
            R"("app":{"version":"","os":"","arch":"","build_mode":""},)"
            R"("os":{"name":"","version":"","long_version":"","kernel_version":""},)"
            R"("gpu":{"name":"","backend":"","device_type":"","driver":"","driver_info":"","is_software":false,)"
            R"("active_renderer":null},"encoders":[],"audio":{"studio_sample_rate_hz":0,"monitoring_device":null,)"
            R"("devices":[{"kind":"input","name":"Mic","is_default":false,"sample_rate_hz":null,)"
            R"("supported_sample_rates_hz":[],"channels":null}],"enumeration_supported":false},"last_streams":[],)"
            R"("crashes":[{"filename":"c.dmp","modified_ms":null,"size_bytes":3,"kind":"minidump",)"
            R"("included_in_zip":false,"summary":null}],"connectors":[{"platform":"youtube","state":"error",)"
            R"("detail":null}],"logs_included":[],"disk_free_mb":null,"safe_mode":false,"unclean_exit":false})");
}

}  // namespace
}  // namespace corvalith::core
