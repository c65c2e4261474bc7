/*
 * Runs the periodic watch over the Studio's stream, from start_live_watch through an endless loop
 * that calls live_watch_pass once per tick. A pass reads the stream's status, clears the
 * per-stream records when the stream started or ended, and passes on notices whether live or not.
 * Only while live does it go on to the scene marker, auto quality, the health verdict, the output
 * check and the issue pass, in that order. These steps share the engine's live-watch records,
 * where each keeps its history between ticks. A step that gets no answer from the Studio gives up
 * for this tick and the later ones still run.
 */
#include "show/watch/live_watch.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/async/runtime.hpp"
#include "base/json/members.hpp"
#include "base/log.hpp"
#include "engine/bus/notice.hpp"
#include "engine/bus/state_changes.hpp"
#include "engine/clock.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/golive/golive_state.hpp"
#include "golive/limits/upload_measurement.hpp"
#include "engine/golive/main_stream_reasons.hpp"
#include "engine/handoffs/audience_features.hpp"
#include "engine/health/live_watch_records.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/reads/sidechain_notices.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "show/markers/markers.hpp"
#include "show/watch/auto_quality_pass.hpp"
#include "show/watch/golive_samples.hpp"
#include "show/watch/issue_pass.hpp"
#include "show/watch/studio_overview.hpp"

namespace corvalith::show {

namespace {

using json::object_member;
using json::count_of;
using json::number_of;
using json::flag_of;

constexpr base::LogTarget kLog{"corvalith_show::watch"};

// The per-stream states back to their start, in the order the readers expect.
void reset_stream_states(const engine::Engine& engine) {
  // The announced web sources and the recording watch are left out here, because pass_notices uses
  // them off the air too and they don't belong to one stream. Clearing the last tick keeps the
  // time between two streams from counting as a pause.
  auto& records = engine.live_watch();
  records.last_tick_ms.set(std::nullopt);
  records.last_marked_scene.set(std::nullopt);
  records.auto_quality_main.set(core::AutoQualityState{});
  records.auto_quality_groups.set({});
  records.health_samples.set({});
  records.health_verdict.set(std::nullopt);
  records.missed_frames.set({});
  records.output_watch.set({});
}

async::Task<std::optional<json::Value>> stream_output_status(const engine::Engine& engine) {
  auto host = engine::studio_host_or_unavailable(engine);
  if (!host) co_return std::nullopt;
  // The shared pointer keeps the host alive across the await, even if the engine's slot changes
  // meanwhile.
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto asking = held->group_status();
  auto status = co_await std::move(asking);
  if (!status) co_return std::nullopt;
  co_return std::move(*status);
}

engine::Notice notice_of(core::WatchNotice n) {
  // Indexed by the number of the core level, so the order here must match that enum, and a new
  // level there needs an entry here or the index runs past the end.
  static constexpr engine::NoticeLevel kLevels[] = {engine::NoticeLevel::Info, engine::NoticeLevel::Warn,
                                                    engine::NoticeLevel::Error};
  engine::Notice out{.message = std::move(n.message),
                     .key = std::move(n.key),
                     .detail = n.detail.empty() ? std::nullopt : std::optional(std::move(n.detail)),
                     .level = kLevels[static_cast<std::size_t>(n.level)]};
  if (n.action) out.action = engine::NoticeAction{"Reload", std::move(*n.action), json::Value{{"do", "reload"}}};
  return out;
}

async::Task<void> pass_notices(const engine::Engine& engine) {
  auto found = engine::studio_host_or_unavailable(engine);
  if (!found) co_return;
  std::shared_ptr<studio::StudioHost> host = std::move(*found);
  auto taking = host->take_engine_notices();
  // Each of the three sources is asked on its own: a failed answer here or for the web sources
  // only skips that source's notices.
  if (auto notices = co_await std::move(taking)) {
    for (auto& n : *notices) {
      engine::publish_notice(engine, {.message = std::move(n.subject),
                                      .key = std::move(n.kind),
                                      .detail = std::move(n.text),
                                      .level = engine::NoticeLevel::Info});
    }
  }
  auto taking_sources = host->take_source_notices();
  if (auto sources = co_await std::move(taking_sources)) {
    const auto states = core::web_source_states(*sources);
    // The set of announced sources carries over between passes, so the rules can compare this pass
    // with what was already told. Publishing waits until the callback has returned.
    auto notices = engine.live_watch().stalled_web_sources.update(
        [&](std::set<std::string>& announced) { return core::web_source_notices(announced, states); });
    for (auto& n : notices) engine::publish_notice(engine, notice_of(std::move(n)));
  }
  auto reading = host->recording_status();
  auto recording = co_await std::move(reading);
  // Without a reading the recording watch isn't touched, so its next comparison is with the last
  // status that was really read.
  if (!recording) co_return;
  auto notices = engine.live_watch().recording_watch.update(
      [&](core::RecordingWatch& watch) { return core::watch_recording(watch, *recording); });
  for (auto& n : notices) engine::publish_notice(engine, notice_of(std::move(n)));
}

async::Task<void> mark_scene(const engine::Engine& engine, const StudioOverview& overview) {
  if (!engine.studio().moments().markers) co_return;
  const auto scene = overview_scene(overview);
  // A tick without a scene name leaves the remembered one alone: Main, no reading, Main gives one
  // marker, not two.
  if (!scene || scene->empty()) co_return;
  const bool changed = engine.live_watch().last_marked_scene.update([&](std::optional<std::string>& last) {
    // After a stream reset nothing is remembered, so the first scene of a stream differs from it
    // and gets a marker as well. Comparing and storing happen in one callback.
    if (last == *scene) return false;
    last = *scene;
    return true;
  });
  if (!changed) co_return;
  auto marking = add_marker(engine, *scene, core::MomentKind::Scene, std::nullopt, false);
  if (auto marked = co_await std::move(marking); !marked) {
    base::log_warn(kLog, "couldn't mark a scene change error={}", engine::to_text(marked.error()));
  }
}

async::Task<void> rate_health(const engine::Engine& engine) {
  auto found = engine::studio_host_or_unavailable(engine);
  if (!found) co_return;
  std::shared_ptr<studio::StudioHost> host = std::move(*found);
  auto asking = host->stats();
  auto stats = co_await std::move(asking);
  // The answer is already a local value, so the host is let go here and not held through the rest
  // of the rating.
  host.reset();
  if (!stats) co_return;
  engine::record_sidechain_cycles(engine, *stats);
  // Either sign is enough: the Studio's own reconnecting flag, or a reconnect reason recorded on
  // the go-live side.
  const bool reconnecting = flag_of(object_member(*stats, "stream"), "reconnecting") ||
                            engine::main_reconnect_reason(engine.golive()).has_value();
  // Read once and used for both the health sample and the drop tracker, so the two work from the
  // same platform count.
  const auto platforms = golive_dropped_total(engine);
  const auto sample = health_sample(*stats, platforms.dropped, engine.clock().now_unix_ms(),
                                    auto_quality_level(engine), reconnecting, platforms.paused);
  const auto verdict = engine.live_watch().health_samples.update(
      [&](std::deque<core::HealthSample>& history) { return core::stream_health_verdict(history, sample); });
  engine.live_watch().health_verdict.set(verdict);

  const auto counters = core::stage_drop_sample(sample.at_ms, *stats, platforms.dropped);
  // The counters are running totals, so the tracker has to persist between ticks to see what was
  // added; nothing is logged on a tick without a report.
  const auto report = engine.live_watch().missed_frames.update(
      [&](core::StageDropTracker& tracker) { return core::track_stage_drops(tracker, counters); });
  if (report) {
    base::log_warn(kLog,
                   "missed or dropped frames during stream ({}) why={} render_missed={} encode_missed={} "
                   "network_dropped={} stream_dropped={} platform_dropped={}",
                   report->why, report->why, report->render_missed, report->encode_missed, report->network_dropped,
                   report->stream_dropped, report->platform_dropped);
  }
}

// Whether the output falls behind the stream, and why, with what the upload can carry.
void watch_output(const engine::Engine& engine, const json::Value& status) {
  const bool paused = golive_dropped_total(engine).paused;
  core::OutputSample sample{.destinations = golive_destination_counters(engine),
                            .now_ms = engine.clock().now_unix_ms(),
                            .bytes_sent = count_of(&status, "bytes"),
                            .sender_dropped = count_of(&status, "dropped"),
                            .stall_check = paused,
                            .quality_pct = auto_quality_level(engine),
                            .destination_paused = golive_dropped_total(engine).paused};
  const auto finding = engine.live_watch().output_watch.update(
      [&](core::OutputStallWatch& watch) { return core::watch_output_stall(watch, sample); });
  // The upload figures below are only gathered once there is a finding to explain, so an ordinary
  // tick ends here.
  if (!finding) return;
  // There may be no measurement yet. The rate then goes in as 0 and the method as none, which the
  // log line shows as measured_by=none.
  const auto measured = engine.golive().upload_measurement.get();
  const auto fit = core::classify_upload_fit(
      {.destinations = golive_destination_figures(engine),
       .measured_upload_kbps = measured ? measured->verdict.upload_kbps : 0,
       .measured_by = measured ? std::optional(measured->measured_by) : std::nullopt,
       .cause = finding->cause,
       .queue_mb = number_of(&status, "delay_mb"),
       .dropped_delta = finding->dropped_delta,
       .sender_dropped_total = count_of(&status, "dropped"),
       .sender_kbps = finding->sender_kbps,
       .auto_quality_pct = auto_quality_level(engine)});
  base::log_warn(kLog,
                 "output falling behind: {} cause={} queue_mb={} dropped_delta={} dropped_total={} sender_kbps={} "
                 "bitrate_kbps=unknown need_kbps={} measured_upload_kbps={} measured_by={} upload_status={} auto_quality_pct={} "
                 "destinations={}",
                 finding->cause, finding->cause, fit.queue_mb, fit.dropped_delta, fit.dropped_total, fit.sender_kbps,
                 fit.need_kbps, fit.measured_upload_kbps, fit.measured_by.value_or("none"), fit.upload_status,
                 fit.auto_quality_pct, fit.destinations_text);
}

}  // namespace

bool stream_status_live(const std::optional<json::Value>& status) {
  // No answer, a non-object or a missing flag isn't treated as live, so a tick without a status
  // takes the same path as one off the air.
  return status && status->is_object() && flag_of(&*status, "active");
}

core::HealthSample health_sample(const json::Value& stats, std::uint64_t platform_dropped, std::int64_t now_ms,
                                 std::uint8_t quality_pct, bool reconnecting, bool paused) {
  // This local is the "engine" part of the Studio's stats, not the engine object the other
  // functions take.
  const auto* engine = object_member(stats, "engine");
  const auto* stream = object_member(stats, "stream");
  // Two drop counts stay apart: `dropped` is the Studio's own stream output, `lost` the total over
  // the go-live destinations. A time before zero is raised to 0 before the cast, where it would
  // otherwise become a huge number.
  return {.frames = count_of(engine, "frames"),
          .lagged = count_of(engine, "lagged"),
          .encoded = count_of(engine, "encoded"),
          .skipped = count_of(engine, "skipped"),
          .sent_frames = count_of(stream, "frames"),
          .sent_bytes = count_of(stream, "bytes"),
          .dropped = count_of(stream, "dropped"),
          .lost = platform_dropped,
          .cpu = number_of(engine, "cpu"),
          .encoding_ms = count_of(engine, "encoding_ms"),
          .at_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(now_ms, 0)),
          .quality_pct = quality_pct,
          .reconnecting = reconnecting,
          .paused = paused};
}

async::Task<void> live_watch_pass(engine::EngineRef engine, LiveWatchTask& task) {
  auto reading = stream_output_status(*engine);
  const auto status = co_await std::move(reading);
  const bool live = stream_status_live(status);
  // Runs on a start and on an end alike. Alerts are withdrawn first, while the black-camera set
  // still tells whether BRB has to come off, then the other records are cleared.
  if (live != task.was_live) {
    auto resetting = reset_live_watch(*engine);
    (void)co_await std::move(resetting);
    reset_stream_states(*engine);
    if (live) engine::wake_viewer_poll(engine);
    // Sent after the resets, so a reader that looks again because of it finds the cleared records
    // and not the last stream's verdict.
    engine::notify_state_changed(*engine);
    task.was_live = live;
  }
  // Comes before the live check because recordings and web sources matter off the air too.
  auto noticing = pass_notices(*engine);
  co_await std::move(noticing);
  if (!live) co_return;

  // One overview serves both the scene marker and the issue pass, so they judge the same scene
  // even if it changes during the tick.
  auto overviewing = read_studio_overview(*engine);
  const auto overview = co_await std::move(overviewing);
  auto marking = mark_scene(*engine, overview);
  co_await std::move(marking);

  // Live already implies a status, so the 0 is only a fallback for the empty optional.
  const std::uint64_t dropped = status ? count_of(&*status, "dropped") : 0;
  // Comes before the health rating and the output check, which both read the quality level and so
  // see the one this tick settled on.
  auto adjusting = run_auto_quality(*engine, engine->clock().now_unix_ms(), dropped);
  co_await std::move(adjusting);

  auto rating = rate_health(*engine);
  co_await std::move(rating);

  // Uses the status from the start of the tick, the same answer that decided the stream was live.
  if (status) watch_output(*engine, *status);

  auto issues = run_issue_pass(*engine, overview);
  co_await std::move(issues);
}

async::Task<void> run_live_watch(engine::EngineRef engine) {
  // Lives as long as the loop, which is how one pass knows whether the stream was live in the one
  // before.
  LiveWatchTask task;
  auto next = engine->clock().steady_ms();
  for (;;) {
    // The first deadline is now, so the first pass runs without a wait. Passes follow one another
    // and never overlap: if the one due at 1000 ends at 6000, the deadlines 3000 and 5000 have
    // passed and their passes catch up back to back.
    auto sleeping = engine->clock().sleep_until_steady_ms(next);
    co_await std::move(sleeping);
    // Missed ticks are kept, not skipped: the next one is due 2 s after this one was.
    next += kLiveWatchTick.count();
    auto passing = live_watch_pass(engine, task);
    co_await std::move(passing);
  }
}

void start_live_watch(const engine::EngineRef& engine) {
  // The exchange sets the flag and returns its old value in one step, so of several callers only
  // the first starts a loop.
  if (engine->live_watch().started.exchange(true)) return;
  // The handle is given to the engine's task list, so the loop isn't tied to the scope of this
  // call.
  engine->tasks().keep(async::spawn_abortable(engine->executor(), "live watch", run_live_watch(engine)));
}

}  // namespace corvalith::show
