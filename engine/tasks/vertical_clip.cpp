/*
 * Turns a saved clip into a portrait copy through a detached task. The entry point checks
 * settings, file and FFmpeg, then hands a job that owns all it needs to a coroutine, which makes
 * the subtitles first, then the crop path, then runs the encode. Each earlier step may come back
 * empty, and the encode then goes ahead without subtitles or with the blurred layout. File steps
 * in the encode that may block run on the blocking pool. The encode writes to a temporary name
 * beside the result, so the final name appears only through the rename at the end.
 */
#include "engine/tasks/vertical_clip.hpp"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include "base/async/blocking.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/moments/scenes_config.hpp"
#include "engine/addresses.hpp"
#include "engine/ffmpeg/find_ffmpeg.hpp"
#include "engine/ffmpeg/tool_ffmpeg.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/tasks/clip_subtitles.hpp"
#include "engine/tasks/vertical_clip_args.hpp"
#include "engine/tasks/vertical_follow.hpp"

namespace corvalith::engine {

namespace {

namespace fs = std::filesystem;

constexpr base::LogTarget kLog{"corvalith_engine::vertical_clip"};
constexpr std::chrono::seconds kEncodeLimit{300};
// A fixed plain name, so the filter text doesn't depend on how the clip or its folder is called.
constexpr std::string_view kSubsName = "subs.srt";

// A fresh folder of its own in the temporary folder, made under a name nobody
// could have taken before (mkdtemp), or none.
std::optional<fs::path> make_work_folder() {
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  std::string name = (temp / "corvalith-vertical-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in this very buffer, so `name` is the folder's
  // real path only after the call.
  if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
  return fs::path(name);
}

// A blocking file step whose failure only matters as yes or no.
template <class F>
async::Task<bool> on_blocking_pool(F step) {
  auto running = async::spawn_blocking(std::move(step));
  auto done = co_await std::move(running);
  // An error from the pool itself counts the same as a step that answered false.
  if (!done) co_return false;
  co_return *done;
}

}  // namespace

std::optional<fs::path> vertical_clip_output_path(const fs::path& source) {
  if (!source.has_filename()) return std::nullopt;
  const std::string name = source.filename().string();
  const auto dot = name.rfind('.');
  // A dot in first place belongs to the name: ".hidden" stays whole, while "match.final.mkv" is
  // cut to "match.final".
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  if (!base::valid_utf8(stem)) return std::nullopt;
  return source.parent_path() / (stem + " vertical.mp4");
}

void vertical_clip_prepare(const Engine& engine, std::optional<fs::path> source) {
  const core::ScenesConfig scenes = engine.studio().scenes();
  // Either setting alone starts the job, since subtitles are made even when no portrait copy is
  // wanted.
  if (!source || (!scenes.vertical_clips && !scenes.clip_captions)) return;
  std::error_code ec;
  if (!fs::is_regular_file(*source, ec)) return;
  auto ffmpeg = find_ffmpeg(engine.addresses().data_folder());
  if (!ffmpeg) {
    base::log_info(kLog, "no vertical clip or subtitles: ffmpeg isn't here yet");
    return;
  }
  // The job holds a shared reference to the engine, which keeps it alive while the detached task
  // runs; the cast is needed because `engine` is const here and the job's reference isn't.
  VerticalClipJob job{.ffmpeg = std::move(*ffmpeg),
                      .source = std::move(*source),
                      .engine = std::const_pointer_cast<Engine>(engine.shared_from_this()),
                      .vertical_clips = scenes.vertical_clips,
                      .vertical_fill = scenes.vertical_fill,
                      .clip_captions = scenes.clip_captions};
  async::spawn(engine.executor(), "vertical clip", make_vertical_clip(std::move(job)));
}

async::Task<void> make_vertical_clip(VerticalClipJob job) {
  std::optional<fs::path> subtitles;
  if (job.clip_captions) {
    auto making = make_clip_subtitles(job.ffmpeg, job.source, *job.engine, std::make_shared<std::atomic<bool>>(false));
    subtitles = co_await std::move(making);
  }
  // The subtitle file beside the clip is a result of its own, so this check comes after it.
  if (!job.vertical_clips) co_return;
  std::optional<std::string> crop_x;
  if (job.vertical_fill) {
    auto finding = find_follow_path(*job.engine, job.ffmpeg, job.source);
    crop_x = co_await std::move(finding);
  }
  // Path and program are moved out only here, because both steps above still read them from the
  // job.
  auto encoding =
      run_vertical_clip_ffmpeg(std::move(job.ffmpeg), std::move(job.source), std::move(subtitles), std::move(crop_x));
  co_await std::move(encoding);
}

async::Task<void> run_vertical_clip_ffmpeg(fs::path ffmpeg, fs::path source, std::optional<fs::path> subtitles,
                                           std::optional<std::string> crop_x) {
  const auto output = vertical_clip_output_path(source);
  if (!output) co_return;
  std::error_code ec;
  // A lookup that fails counts as an existing copy, so nothing is written when the answer is
  // unknown.
  if (fs::exists(*output, ec) || ec) co_return;  // an existing copy is never replaced
  fs::path temp = *output;
  temp.replace_extension("mp4.part");
  // FFmpeg is run with -n and refuses an output that exists, so a leftover from an earlier run has
  // to go before the encode.
  auto clearing = on_blocking_pool([temp] {
    std::error_code ignored;
    return fs::remove(temp, ignored);
  });
  (void)co_await std::move(clearing);

  std::optional<fs::path> work;
  bool captioned = false;
  if (subtitles) {
    auto making = async::spawn_blocking([] { return make_work_folder(); });
    auto made_folder = co_await std::move(making);
    if (made_folder && *made_folder) work = std::move(**made_folder);
    if (work) {
      // The subtitles are copied into the work folder, which becomes FFmpeg's current folder, so
      // the filter can open them by the bare name. If the folder or the copy fails, `captioned`
      // stays false and the clip is encoded without them.
      auto copying = on_blocking_pool([from = *subtitles, to = *work / kSubsName] {
        std::error_code e;
        return fs::copy_file(from, to, fs::copy_options::overwrite_existing, e) && !e;
      });
      captioned = co_await std::move(copying);
    }
  }

  auto running =
      run_tool_ffmpeg({.program = std::move(ffmpeg),
                       .args = vertical_clip_args(
                           source, temp, captioned ? std::optional<std::string>(kSubsName) : std::nullopt, crop_x),
                       .cwd = captioned ? work : std::nullopt,
                       .limit = kEncodeLimit});
  auto ran = co_await std::move(running);
  bool made = false;
  // Three ways to fail: stopped at the limit, not started, or ended with a non-zero code. Only the
  // last has FFmpeg's own error text, which is made valid UTF-8 before it is logged.
  if (!ran && ran.error().kind == ToolRunFailure::Kind::TimedOut) {
    base::log_warn(kLog, "the vertical clip took too long and was stopped");
  } else if (!ran) {
    base::log_warn(kLog, "ffmpeg didn't start for the vertical clip err={}", ran.error().text);
  } else if (ran->exit_code != 0) {
    base::log_warn(kLog, "the vertical clip couldn't be made error={}", base::trim(base::to_valid_utf8(ran->err)));
  } else {
    made = true;
  }

  // Removed whatever the outcome, and only now, since FFmpeg reads the subtitles from it while
  // encoding.
  if (work) {
    auto removing = on_blocking_pool([work = *work] {
      std::error_code ignored;
      fs::remove_all(work, ignored);
      return true;
    });
    (void)co_await std::move(removing);
  }
  if (made) {
    auto renaming = on_blocking_pool([temp, to = *output] {
      std::error_code e;
      fs::rename(temp, to, e);
      return !e;
    });
    // A successful rename ends the task here; a failed encode or a failed rename falls through to
    // the removal of the temporary file.
    const bool renamed = co_await std::move(renaming);
    if (renamed) {
      base::log_info(kLog, "vertical clip made file={} captioned={}", output->string(), captioned);
      co_return;
    }
  }
  auto dropping = on_blocking_pool([temp] {
    std::error_code ignored;
    return fs::remove(temp, ignored);
  });
  (void)co_await std::move(dropping);
}

}  // namespace corvalith::engine
