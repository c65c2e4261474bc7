// The work of a clip-captions job: the clip's subtitles are made by a task of
// their own while the job waits for them or for its cancel. Nothing made is
// the job's failure "no_captions"; a cancel raises the subtitles' abort flag
// and waits at most a minute for them to stop.
//
//   auto job = queue_clip_job(engine, ClipJobKind::Captions, label, caption_job_work(engine, clip, ffmpeg));
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "base/async/task.hpp"
#include "engine/action_error.hpp"
#include "engine/clips/clip_job_task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

inline constexpr float kCaptionJobProgress = 0.05F;  // until it ends: recognition tells no progress
inline constexpr std::chrono::seconds kCaptionStopWait{60};

[[nodiscard]] async::Task<std::expected<ClipJobDone, ActionError>> run_caption_job(EngineRef engine,
                                                                                   std::filesystem::path clip,
                                                                                   std::filesystem::path ffmpeg,
                                                                                   std::shared_ptr<JobCancel> cancel,
                                                                                   std::string job_id);

[[nodiscard]] ClipJobWork caption_job_work(EngineRef engine, std::filesystem::path clip, std::filesystem::path ffmpeg);

// The captions request of the clips library: the clip found and not being
// recorded, FFmpeg there, no captions file yet (409 "conflict" for anything at
// its path), at most 15 minutes long; then the job, queued (or failed at the
// limit of waiting jobs).
[[nodiscard]] async::Task<std::expected<ClipJob, ActionError>> start_caption_job(EngineRef engine, std::string id);

// The job's label: "Captions for " and the clip's name without its extension.
[[nodiscard]] std::string caption_job_label(const std::filesystem::path& clip);

}  // namespace corvalith::engine
