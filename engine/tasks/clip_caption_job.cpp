/*
 * Makes captions for a clip as a queued job. A request first passes its checks in
 * start_caption_job, which then queues the work built by caption_job_work; when the job runs, that
 * work calls run_caption_job. There the subtitles task races the job's cancel, and an abort flag
 * shared with the task is how it is told to stop.
 */
#include "engine/tasks/clip_caption_job.hpp"

#include <atomic>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "base/async/first_of.hpp"
#include "engine/clips/clip_names.hpp"
#include "engine/ffmpeg/clip_probe.hpp"
#include "engine/tasks/clip_library.hpp"
#include "engine/tasks/clip_subtitles.hpp"
#include "engine/tasks/task_stop.hpp"

namespace corvalith::engine {

namespace {

// However the work is left (its time limit among the ways), a recognition still
// running is asked to stop.
struct RaiseOnExit {
  // Shared with the subtitles task, so the flag stays valid if that task outlives the job's
  // coroutine.
  std::shared_ptr<std::atomic<bool>> flag;
  ~RaiseOnExit() { flag->store(true); }
};

}  // namespace

async::Task<std::expected<ClipJobDone, ActionError>> run_caption_job(EngineRef engine, std::filesystem::path clip,
                                                                     std::filesystem::path ffmpeg,
                                                                     std::shared_ptr<JobCancel> cancel,
                                                                     std::string job_id) {
  set_job_progress(engine->clip_jobs(), job_id, kCaptionJobProgress);
  auto abort = std::make_shared<std::atomic<bool>>(false);
  // Declared before the task is spawned, so every way out from here on raises the flag, including
  // the coroutine being destroyed while it waits.
  RaiseOnExit raise{abort};
  auto handle = spawn_with_handle(engine->executor(), "clip subtitles",
                                  run_clip_subtitles_task(std::move(ffmpeg), std::move(clip), engine, abort));
  auto racing = async::first_of(handle.recv(), cancel->wait());
  auto first = co_await std::move(racing);
  // Index 1 is the cancel, the second argument of first_of. The job then waits for the task to
  // stop, up to the limit, before it reports the cancel.
  if (first.index() == 1) {
    auto stopping = stop_and_wait(kCaptionStopWait, abort, std::move(handle));
    co_await std::move(stopping);
    co_return std::unexpected(action_error_new(409, kJobCancelledCode, std::string(kJobCancelledMessage), ""));
  }
  const auto& made = std::get<0>(first);
  // Both a task that gave no result and one that reported false end as "no_captions"; the job does
  // not tell them apart.
  if (made && *made) co_return ClipJobDone{};
  co_return std::unexpected(action_error_unprocessable(
      "no_captions", "No captions could be made: nothing was said, or no speech model is downloaded.",
      "Download a speech model in Settings, Studio, then try again."));
}

ClipJobWork caption_job_work(EngineRef engine, std::filesystem::path clip, std::filesystem::path ffmpeg) {
  // The captured paths are copied into each run and not moved, so the work keeps its own values
  // after a call.
  return [engine = std::move(engine), clip = std::move(clip), ffmpeg = std::move(ffmpeg)](
             std::shared_ptr<JobCancel> cancel, std::string id) {
    return run_caption_job(engine, clip, ffmpeg, std::move(cancel), std::move(id));
  };
}

async::Task<std::expected<ClipJob, ActionError>> start_caption_job(EngineRef engine, std::string id) {
  auto resolving = resolve_clip(engine, std::move(id));
  auto clip = co_await std::move(resolving);
  if (!clip) co_return std::unexpected(std::move(clip.error()));
  auto ffmpeg = require_ffmpeg(*engine);
  if (!ffmpeg) co_return std::unexpected(std::move(ffmpeg.error()));
  // A copy, because the clip's own path is still needed for the probe, the label and the job.
  auto captions = *clip;
  captions.replace_extension("srt");
  std::error_code ec;
  // symlink_status does not follow links, so even a link whose target is gone counts as something
  // at the captions path.
  const auto there = std::filesystem::symlink_status(captions, ec);
  if (!ec && there.type() != std::filesystem::file_type::not_found) {
    co_return std::unexpected(ActionError{.message = "That clip has captions already: edit them instead.",
                                          .hint = std::nullopt,
                                          .code = "conflict",
                                          .status = 409});
  }
  // The probe comes after the cheaper checks and needs the FFmpeg path found above, which is moved
  // into the job only once the probe is done.
  auto probing = probe_clip(*ffmpeg, *clip);
  auto facts = co_await std::move(probing);
  if (!facts) co_return std::unexpected(std::move(facts.error()));
  // A clip whose length the probe could not tell passes this check.
  if (auto fits = check_captions_length(facts->duration_ms); !fits) co_return std::unexpected(std::move(fits.error()));
  co_return queue_clip_job(engine, ClipJobKind::Captions, caption_job_label(*clip),
                           caption_job_work(engine, *clip, std::move(*ffmpeg)));
}

std::string caption_job_label(const std::filesystem::path& clip) {
  return "Captions for " + clip_file_stem(clip).value_or("");
}

}  // namespace corvalith::engine
