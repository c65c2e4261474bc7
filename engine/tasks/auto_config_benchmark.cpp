/*
 * Starts, runs and cancels one encoder benchmark at a time, with the studio's automatic
 * configuration record as the meeting point. The starter checks the request, confirms under the
 * studio locks that nothing is live, writes a running record and spawns the job. The job then goes
 * through the optional upload check, the encoder steps, the pick and the saved summary, and ends
 * by writing a done or failed record. Job and cancel share only that record and an atomic flag.
 * The job names its id on each write to the record, so one that was cancelled or replaced changes
 * nothing there.
 */
#include "engine/tasks/auto_config_benchmark.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "base/async/blocking.hpp"
#include "base/async/runtime.hpp"
#include "base/json/form.hpp"
#include "base/log.hpp"
#include "base/time.hpp"
#include "engine/addresses.hpp"
#include "engine/ffmpeg/find_ffmpeg.hpp"
#include "engine/golive_tasks/reach/upload_check.hpp"
#include "engine/tasks/auto_config_upload_budget.hpp"
#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/outputs/outputs_guard.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "studio/host/studio_locks.hpp"
#include "studio/outputs/bench_pick.hpp"
#include "studio/outputs/bench_steps.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::engine {

// Absent fields get their defaults in auto_config_benchmark, where the default for include_upload
// depends on the mode.
CORVALITH_JSON_RECORD_FORM(BenchmarkReq, "AutoConfigBenchmarkRequest",
                           json::field("mode", &BenchmarkReq::mode, json::kDefault),
                           json::field("fps_preference", &BenchmarkReq::fps_preference, json::kDefault),
                           json::field("include_upload", &BenchmarkReq::include_upload, json::kDefault),
                           json::field("max_seconds", &BenchmarkReq::max_seconds, json::kDefault))

namespace {

using Steady = std::chrono::steady_clock;
using studio::AutoConfigMode;
using studio::AutoConfigPhase;

constexpr std::string_view kUploadLabel = "Testing upload speed…";
constexpr std::string_view kDiscoverLabel = "Checking available encoders…";
constexpr std::string_view kPrepareLabel = "Preparing canvas load and probing encoders…";
constexpr std::string_view kAlreadyRunning = "An encoder benchmark is already running.";
constexpr std::string_view kLiveMessage = "Stop streaming and recording before testing the encoder.";
constexpr std::string_view kLiveHint =
    "End your active stream, recording, replay buffer, virtual camera, or NDI output first so the benchmark never "
    "affects live viewers.";
// Added to the estimate shown for a run with an upload phase; it does not limit the upload check
// here.
constexpr std::uint64_t kUploadPhaseMs = 6000;
constexpr std::uint8_t kStartPct = 5;
// Step progress is 10 plus a share of 85, so finished steps stop at 95 and the rest is left for
// picking and saving.
constexpr std::uint8_t kStepsFromPct = 10;
constexpr std::uint8_t kStepsSpanPct = 85;

// All that the spawned job needs, copied out while the running record is written, so the job never
// has to read its inputs back from a record that a cancel may have cleared.
struct JobArgs {
  std::string job_id;
  AutoConfigTuning tuning;
  // The same flag as in the BenchmarkRunning record: cancel sets it through the record, the job
  // and its blocking worker read it here.
  std::shared_ptr<std::atomic<bool>> cancel;
  std::uint32_t width = 1920;
  std::uint32_t height = 1080;
  std::uint32_t fps = 60;
  AutoConfigMode mode = AutoConfigMode::Stream;
  // Already combined with the mode: true only for a stream run that wants the upload check.
  bool include_upload = false;
  SteadyTime started{};
};

// Changes the running job `id` in place; false when another job (or none) runs.
template <class F>
bool update_running(Engine& engine, const std::string& id, F&& f) {
  const auto now = Steady::now();
  std::optional<studio::AutoConfigView> view;
  engine.studio().auto_config().update([&](AutoConfigRecord& r) {
    auto* run = std::get_if<BenchmarkRunning>(&r.state);
    // After a cancel a newer run may own the record, and without the id check a late report from
    // the old job would overwrite it.
    if (run == nullptr || run->job_id != id) return;
    f(*run);
    // The view is built inside the update so that it shows exactly this change; the frame goes out
    // after the update has returned.
    view = auto_config_view_of(r, now);
  });
  if (view) autoconfig_progress_json(engine, *view);
  return view.has_value();
}

// Ends the running job `id` with `next`; nothing when another job (or none) runs.
void finish_job(Engine& engine, const std::string& id, AutoConfigVariant next) {
  const auto now = Steady::now();
  std::optional<studio::AutoConfigView> view;
  engine.studio().auto_config().update([&](AutoConfigRecord& r) {
    auto* run = std::get_if<BenchmarkRunning>(&r.state);
    if (run == nullptr || run->job_id != id) return;
    // This destroys the BenchmarkRunning that `run` points to, so `run` must not be used after it.
    r.state = std::move(next);
    view = auto_config_view_of(r, now);
  });
  if (view) autoconfig_progress_json(engine, *view);
}

// `steps` carries the candidates measured so far into the failed record; it is empty when the job
// fails before there are results.
void fail_job(Engine& engine, const JobArgs& job, std::string error, std::vector<studio::AutoConfigCandidate> steps) {
  finish_job(engine, job.job_id, BenchmarkFailed{std::move(error), job.mode, std::move(steps)});
}

studio::AutoConfigUploadCheck upload_check_of(const golive::UploadMeasurement& m) {
  studio::AutoConfigUploadCheck c;
  c.at = static_cast<std::int64_t>(m.at);
  c.measured_by = m.measured_by;
  // Filled by position, so the order here must follow the member order of the row type.
  for (const auto& r : m.rows) c.rows.push_back({r.id, r.name, r.server, r.delay_ms, r.need_kbps, r.problem});
  c.verdict = {m.verdict.upload_kbps, m.verdict.need_kbps, m.verdict.fits, m.verdict.fit_count, m.verdict.message};
  return c;
}

// Both parameters are taken by value and live in the coroutine frame, which keeps the engine
// behind `e` alive across every suspension.
async::Task<void> run_encoder_benchmark(EngineRef engine, JobArgs job) {
  Engine& e = *engine;
  const auto data = e.addresses().data_folder();
  // When no ffmpeg is found, a path set earlier stays in force.
  if (auto ffmpeg = find_ffmpeg(data)) ziroraraz::set_ffmpeg_path(*ffmpeg);
  auto scratch = prepare_scratch_folder(data, job.job_id);
  if (!scratch) {
    fail_job(e, job, "couldn't prepare scratch folder: " + scratch.error().message(), {});
    co_return;
  }
  std::ofstream(*scratch / "probe.lock") << job.job_id;  // a failed write is no failure

  std::optional<studio::AutoConfigUploadCheck> upload;
  std::optional<std::string> upload_error;
  // A failed upload check does not end the job: its text is kept for the done record and the
  // encoders are still measured, with no upload result for the budget.
  if (job.include_upload) {
    auto checking = upload_check(engine);
    auto measured = co_await std::move(checking);
    if (measured) {
      upload = upload_check_of(*measured);
    } else {
      upload_error = to_text(measured.error());
      base::log_warn("upload check failed during benchmark; continuing encoder benchmark error={}", *upload_error);
    }
  }
  // Cancel has already put the record back to idle and sent its frame, so the job leaves without
  // writing a result.
  if (job.cancel->load()) co_return;
  if (!update_running(e, job.job_id, [&](BenchmarkRunning& run) {
        run.phase = AutoConfigPhase::Discovering;
        run.current_label = kPrepareLabel;
        run.upload_check = upload;
      })) {
    co_return;
  }

  // Also filled by position. The last group holds the limits of the step plan, with half of a
  // step's time as its third value.
  studio::BenchJobInput input{job.width,
                              job.height,
                              job.fps,
                              job.mode == AutoConfigMode::Record,
                              job.started,
                              job.tuning.budget,
                              job.tuning.step_time,
                              {job.tuning.plan_frames, job.tuning.plan_warmup, job.tuning.step_time / 2}};
  // The callback is copied to the blocking pool; a weak reference keeps those copies from holding
  // the engine alive, and a report that comes too late is dropped.
  std::weak_ptr<Engine> weak = engine;
  const std::string id = job.job_id;
  studio::BenchProgress progress = [weak, id](const std::string& label, const auto& steps, std::uint32_t completed,
                                              std::uint32_t total) {
    auto held = weak.lock();
    if (!held) return;
    (void)update_running(*held, id, [&](BenchmarkRunning& run) {
      run.phase = AutoConfigPhase::Encoding;
      run.current_label = label;
      run.candidates = steps;
      // With 3 of 4 steps done this gives 10 + 255 / 4 = 73 in whole numbers. The lower bound of 1
      // avoids a division by zero when there are no steps.
      run.progress_pct = static_cast<std::uint8_t>(kStepsFromPct + kStepsSpanPct * completed / std::max(total, 1U));
    });
  };
  auto cancel = job.cancel;
  // The steps block, so they run on the blocking pool while this coroutine waits without holding
  // an executor thread.
  auto walking = async::spawn_blocking(
      [input, cancel, progress] { return studio::run_benchmark_steps(input, cancel, progress); });
  auto walked = co_await std::move(walking);
  // There are two layers of result: the outer one fails when the worker itself broke down, the
  // inner one when the benchmark reported an error.
  if (!walked) {
    fail_job(e, job, "Benchmark worker stopped unexpectedly: " + walked.error().message, {});
    co_return;
  }
  // A cancelled walk is not a failure, whether seen by the flag or by the message, and must not
  // reach fail_job.
  if (job.cancel->load() || (!*walked && walked->error().message == studio::kBenchCancelled)) co_return;
  if (!*walked) {
    fail_job(e, job, walked->error().message, {});
    co_return;
  }
  auto results = std::move(**walked);
  (void)update_running(e, job.job_id, [&](BenchmarkRunning& run) {
    run.phase = AutoConfigPhase::Picking;
    // Copied, not moved: the pick, the summary and the final record still need the results.
    run.candidates = results;
  });
  auto asking = refresh_studio_output_info(e);
  const auto info = co_await std::move(asking);
  const auto budget = bench_upload_budget(upload, info, job.width, job.height, job.fps);
  auto pick = studio::recommend_from_bench(results,
                                           {job.width, job.height, job.fps, job.mode, budget, bench_platform_cap(e)});
  if (!pick) {
    // The measured candidates go along, so the failed record still shows what was tried.
    fail_job(e, job, pick.error().message, std::move(results));
    co_return;
  }

  auto bench = studio::studio_bench_from_results(results, *pick, info ? info->host_sig : std::string("default"),
                                                 base::now_unix_ms());
  // Set in memory before the save, so the measurement is usable even when it can't be persisted; a
  // failed save is only logged.
  e.studio().set_bench(bench);
  auto saving = save_setting_job<StudioBenchSetting>(e, std::move(bench));
  if (auto saved = co_await std::move(saving); !saved) {
    base::log_warn("couldn't persist studio_bench measurement error={}", to_text(saved.error()));
  }
  // Counted from the accepted request, so it includes the upload check and the waits between
  // phases.
  const auto duration = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - job.started).count());
  finish_job(e, job.job_id,
             BenchmarkDone{job.mode, duration, std::move(results), std::move(upload), std::move(upload_error),
                           std::move(*pick)});
}

EngineError invalid(std::string_view m) { return EngineError::invalid(std::string(m)); }

}  // namespace

// A folder that already exists is no error. If the temporary folder can't be determined, the first
// error is returned and nothing is created.
std::expected<std::filesystem::path, std::error_code> prepare_scratch_folder(
    const std::optional<std::filesystem::path>& base, const std::string& name) {
  std::error_code ec;
  const auto root = base ? *base : std::filesystem::temp_directory_path(ec);
  const auto path = root / "auto-config-tmp" / name;
  if (!ec) std::filesystem::create_directories(path, ec);
  if (ec) return std::unexpected(ec);
  return path;
}

async::Task<EngineResult<studio::AutoConfigView>> auto_config_benchmark(EngineRef engine, BenchmarkReq req) {
  // The plain checks come before the locks and the host lookup, so a malformed request gets the
  // same answer whatever the studio is doing. The mode is compared exactly, so "Stream" is
  // refused.
  const std::string mode_text = req.mode.value_or("stream");
  if (mode_text != "stream" && mode_text != "record") co_return std::unexpected(invalid("mode: stream or record."));
  const AutoConfigMode mode = mode_text == "record" ? AutoConfigMode::Record : AutoConfigMode::Stream;
  const std::uint32_t fps = req.fps_preference.value_or(60);
  if (fps != 30 && fps != 60) co_return std::unexpected(invalid("fps_preference: 30 or 60."));
  if (req.max_seconds && (*req.max_seconds < 2 || *req.max_seconds > 35)) {
    co_return std::unexpected(invalid("max_seconds: 2 to 35."));
  }
  const bool include_upload = req.include_upload.value_or(mode == AutoConfigMode::Stream);
  Engine& e = *engine;
  auto& control = e.studio().auto_config();

  // Both locks stay held from the idle checks until the running record is written, so a holder of
  // either one can't slip in between.
  studio::LockChain locks(e.studio_locks());
  co_await locks.take(studio::StudioLock::Outputs);
  co_await locks.take(studio::StudioLock::Encoder);
  auto host = studio_host_or_unavailable(e);
  if (!host) co_return std::unexpected(std::move(host.error()));
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  if (control.update([](AutoConfigRecord& r) { return benchmark_running(r); })) {
    co_return std::unexpected(EngineError::conflict(std::string(kAlreadyRunning)));
  }
  if (e.show().with([](const ShowState& s) { return s.stage != core::ShowStage::Idle || s.ending; })) {
    co_return std::unexpected(EngineError{EngineError::Record{ErrorRecord{
        ErrorKind::Conflict, "studio_busy", "Stop the show before testing the encoder.",
        "End the show or cancel the countdown first."}}});
  }
  auto checking = check_outputs_idle(e, "testing the encoder", std::string(kLiveMessage), std::string(kLiveHint));
  if (auto idle = co_await std::move(checking); !idle) co_return std::unexpected(std::move(idle.error()));
  auto reading = held->settings();
  auto settings = co_await std::move(reading);
  if (!settings) co_return std::unexpected(describe_studio_error(std::move(settings.error())));

  // A record run never tests the upload, even when the request asks for it.
  const bool upload_phase = include_upload && mode == AutoConfigMode::Stream;
  JobArgs job;
  const auto now = Steady::now();
  std::optional<studio::AutoConfigView> view;
  control.update([&](AutoConfigRecord& r) {
    // Asked again because the coroutine was suspended since the first check. If a run has
    // appeared, `view` stays empty and the caller gets the conflict below.
    if (benchmark_running(r)) return;
    // Stops at the maximum instead of wrapping to 0.
    r.job_seq = r.job_seq == UINT64_MAX ? r.job_seq : r.job_seq + 1;
    // A copy, so the limits of one request don't change the tuning kept in the record.
    AutoConfigTuning tuning = r.tuning;
    if (req.max_seconds) {
      tuning.budget = std::chrono::seconds(*req.max_seconds);
      // A quarter of a second per second of budget: 2 seconds give steps of at most 500 ms, 35
      // give 8750 ms. The minimum below means a request can shorten a step but never lengthen it.
      const auto scaled = std::max<std::chrono::nanoseconds>(std::chrono::milliseconds(250 * *req.max_seconds),
                                                             std::chrono::milliseconds(200));
      tuning.step_time = std::min(tuning.step_time, scaled);
    }
    BenchmarkRunning run;
    run.job_id = "bench-" + std::to_string(base::now_unix_ms()) + "-" + std::to_string(r.job_seq);
    run.mode = mode;
    run.phase = upload_phase ? AutoConfigPhase::Upload : AutoConfigPhase::Discovering;
    run.current_label = upload_phase ? kUploadLabel : kDiscoverLabel;
    run.progress_pct = kStartPct;
    run.started = now;
    // A record run with max_seconds 2 shows 2000 ms; a stream run of 10 seconds with the upload
    // phase shows 16000 ms.
    run.estimated_total_ms =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(tuning.budget).count()) +
        (upload_phase ? kUploadPhaseMs : 0);
    run.cancel = cancel;
    // Must come before `run` is moved into the record, as it copies the job id from it.
    job = {run.job_id, tuning,          cancel, settings->width, settings->height, fps, mode, upload_phase,
           now};
    r.state = std::move(run);
    view = auto_config_view_of(r, now);
  });
  if (!view) co_return std::unexpected(EngineError::conflict(std::string(kAlreadyRunning)));
  locks.release_all();
  // Sent before the job is spawned, so the starting frame precedes the job's own.
  autoconfig_progress_json(e, *view);
  // Fetched first because the spawn below moves `engine` away.
  const auto executor = e.executor();
  async::spawn(executor, "encoder benchmark", run_encoder_benchmark(std::move(engine), std::move(job)));
  co_return std::move(*view);
}

studio::AutoConfigView cancel_auto_config(Engine& engine) {
  const auto now = Steady::now();
  bool stopped = false;
  auto view = engine.studio().auto_config().update([&](AutoConfigRecord& r) {
    if (auto* run = std::get_if<BenchmarkRunning>(&r.state)) {
      // The flag is set before the state is replaced, since the record's pointer to it goes away
      // with the running state. The record turns idle at once without waiting for the worker, so a
      // new run with its own id and flag can start while the old one winds down.
      run->cancel->store(true);
      r.state = std::monostate{};
      stopped = true;
    }
    return auto_config_view_of(r, now);
  });
  if (stopped) autoconfig_progress_json(engine, view);
  return view;
}

}  // namespace corvalith::engine
