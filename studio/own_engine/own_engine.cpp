/*
 * Starts the Studio's engine on demand, keeps it in the stage's engine cell and draws pictures
 * from it. running_engine is the way in for the drawing calls: it returns the engine in the cell
 * or builds one from the document with the live overrides applied. change_picture_size empties the
 * cell, so the next such call starts an engine at the new size. The snapshot calls return jobs
 * that hold the engine themselves, which counts as using it when the size is to change.
 */
#include "studio/own_engine/own_engine.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/log.hpp"
#include "base/try.hpp"
#include "studio/apply/apply_stage.hpp"
#include "studio/bridge/live_overrides.hpp"
#include "studio/document/apply_state.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/engine_views.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/picture_bounds.hpp"
#include "studio/own_engine/engine_sound.hpp"
#include "studio/services/denoiser_factory.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
constexpr auto kHolderWait = std::chrono::milliseconds(300);
constexpr auto kHolderPoll = std::chrono::milliseconds(10);
constexpr std::uint32_t kSmallestThumbnail = 64;
constexpr std::uint32_t kLargestThumbnail = 640;
constexpr auto kSourceSizeWait = std::chrono::seconds(1);
constexpr auto kSourceSizePoll = std::chrono::milliseconds(50);

StageError say(std::string text) { return StageError{std::move(text)}; }

// Of these rates, 30 becomes 30000/1001, about 29.97 frames a second; a rate such as 25 stays
// whole even with NTSC rates switched on.
bool ntsc_rate(std::uint32_t fps) { return fps == 24 || fps == 30 || fps == 60; }

// The caller must have checked that the result holds a picture, since this dereferences it
// unasked.
ziroraraz::RgbaImage checked(ziroraraz::EngineResult<ziroraraz::RgbaImage>& drawn) { return std::move(*drawn); }

}  // namespace

// Builds an engine and opens the document's scenes in it, but doesn't put it in the stage's cell;
// running_engine does that.
StageResult<std::shared_ptr<ziroraraz::MediaEngine>> start_own_engine(Stage& stage, const Value& document) {
  const DocumentView view = add_on_air_copies(document);
  ziroraraz::EngineParams params;
  params.width = stage.canvas.width;
  params.height = stage.canvas.height;
  params.fps = std::max<std::uint32_t>(stage.canvas.frame_rate, 1);
  params.sample_rate_hz = stage.services.engine.sample_rate;
  params.audio_buffer_ms = 40;
  params.ntsc = stage.services.engine.ntsc_rates && ntsc_rate(params.fps);
  ziroraraz::VideoEncoderSettings video;
  video.width = params.width;
  video.height = params.height;
  video.fps_num = params.ntsc ? params.fps * 1000 : params.fps;
  video.fps_den = params.ntsc ? 1001 : 1;
  ziroraraz::AudioEncoderSettings sound;
  sound.sample_rate_hz = params.sample_rate_hz;
  // Once per process: the engine builds strong noise removal filters through it.
  install_denoiser_factory();
  auto started = ziroraraz::start_engine(params, video, sound);
  if (!started) {
    return std::unexpected(
        say("Corvalith's own engine couldn't start: " + ziroraraz::engine_error_text(started.error())));
  }
  std::shared_ptr<ziroraraz::MediaEngine> engine = std::move(*started);
  for (const auto& note : engine->apply_engine_graph(view.get())) {
    base::log_info(kTarget, "Corvalith's own engine doesn't bring this over yet: {}", note);
  }
  // Stays empty unless the vertical canvas is explicitly on and names a current scene; the empty
  // value is passed on too.
  std::optional<std::string> vertical;
  if (const Value* v = member(view.get(), "corvalith", "vertical");
      v != nullptr && bool_member(*v, "on") == std::optional<bool>(true)) {
    if (const auto s = text_member(*v, "current_scene")) vertical = std::string(*s);
  }
  engine->set_vertical_scene(vertical);
  base::log_info(kTarget, "Corvalith's own engine opened the scenes");
  return engine;
}

// Each access to the stage's shared state sits in a block of its own, so it has ended before the
// slow engine start and before apply_stage, which runs once the new engine can be found in the
// cell.
StageResult<std::shared_ptr<ziroraraz::MediaEngine>> running_engine(Stage& stage) {
  {
    CORVALITH_TRY(auto cell, stage.engine.read());
    if (*cell) return *cell;
  }
  Value document;
  {
    CORVALITH_TRY(auto overrides, stage.overrides.read());
    CORVALITH_TRY(auto doc, stage.document.read());
    // The overrides are applied to this local copy, which is what the engine opens.
    document = *doc;
    if (!overrides->empty()) apply_live_overrides(*overrides, document);
  }
  CORVALITH_TRY(auto engine, start_own_engine(stage, document));
  // The sound is prepared before the engine goes into the cell, so others who find it there get it
  // with its sound set up.
  prepare_engine_sound(stage, engine);
  {
    CORVALITH_TRY(auto cell, stage.engine.write());
    *cell = engine;
  }
  apply_stage(stage);
  return engine;
}

// Gives the caller no handle, so the call leaves no extra holder behind to block a change of
// picture size.
StageResult<void> ensure_engine_running(Stage& stage) {
  CORVALITH_CHECK_OR_RETURN(running_engine(stage));
  return {};
}

// The engine's size is fixed at its start, so a new size means dropping the engine. It isn't
// restarted here. A refusal leaves the canvas as it was.
StageResult<void> change_picture_size(Stage& stage, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t frame_rate) {
  if (width == 0 || height == 0 || frame_rate == 0)
    return std::unexpected(say("The picture needs a size and a frame rate."));
  if (width > kLargestPicture || height > kLargestPicture) {
    return std::unexpected(say(fmt::format("The picture is at most {} pixels a side.", kLargestPicture)));
  }
  {
    // The cutout workers go first, ahead of the count of who still uses the engine.
    CORVALITH_TRY(auto workers, stage.applied->cutouts.write());
    workers->clear();
  }
  const auto deadline = std::chrono::steady_clock::now() + kHolderWait;
  long others = 0;
  for (;;) {
    {
      CORVALITH_TRY(auto cell, stage.engine.read());
      // The cell's own reference is taken off: a count of 3 means two other holders. Without an
      // engine the result is 0 and the wait ends at once.
      others = *cell ? cell->use_count() - 1 : 0;
    }
    // Short-lived holders get up to 300 ms, looked at every 10 ms, to let go.
    if (others <= 0 || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kHolderPoll);
  }
  if (others > 0) {
    base::log_warn(kTarget, "the picture size can't change: something still uses the engine holders={}", others);
    // The cutout workers are already cleared at this point, so the stage is applied again before
    // refusing.
    apply_stage(stage);
    return std::unexpected(say("The picture size can't change while streaming or recording. Stop first."));
  }
  std::shared_ptr<ziroraraz::MediaEngine> dropped;
  {
    CORVALITH_TRY(auto cell, stage.engine.write());
    // The engine is moved out under the write access but destroyed after it, so its shutdown
    // doesn't keep others from the cell.
    dropped = std::move(*cell);
    cell->reset();
  }
  dropped.reset();  // shuts the engine down
  stage.canvas = Canvas{width, height, frame_rate};
  return {};
}

// The name must be a vertical or a main scene, and that is settled before the engine is asked for,
// so a wrong name doesn't start one.
StageResult<ThumbnailRequest> prepare_thumbnail(Stage& stage, std::string_view name, std::uint32_t width) {
  const auto vertical = vertical_scene_order(stage);
  if (std::find(vertical.begin(), vertical.end(), name) == vertical.end()) {
    CORVALITH_CHECK_OR_RETURN(main_scene_index(stage, name));
  }
  const auto [sw, sh] = scene_picture_size(stage, name);
  ThumbnailRequest r;
  r.name = std::string(name);
  r.scene_width = std::max<std::uint32_t>(sw, 1);
  r.scene_height = std::max<std::uint32_t>(sh, 1);
  r.width = std::clamp(width, kSmallestThumbnail, kLargestThumbnail);
  // A 1920 by 1080 scene at width 320 gets height 1080 × 320 / 1920 = 180. The product is taken in
  // 64 bits so it can't overflow, and a very flat scene still gets one row.
  r.height =
      std::max<std::uint32_t>(static_cast<std::uint32_t>(std::uint64_t{r.scene_height} * r.width / r.scene_width), 1);
  CORVALITH_TRY(r.engine, running_engine(stage));
  return r;
}

StageResult<ziroraraz::RgbaImage> draw_thumbnail(Stage& stage, std::string_view name, std::uint32_t width) {
  CORVALITH_TRY(auto r, prepare_thumbnail(stage, name, width));
  r.engine->warm_scene(r.name);
  auto drawn = r.engine->render_scene_picture(r.name, r.scene_width, r.scene_height, r.width, r.height);
  if (!drawn)
    return std::unexpected(
        say(fmt::format("\"{}\" couldn't be drawn: {}", name, ziroraraz::engine_error_text(drawn.error()))));
  return checked(drawn);
}

// The work comes in two parts: lookups and the engine start happen here, the drawing when the job
// is run. The job captures its own copy of the name, because the string_view may be gone by then,
// and the sizes as they are now.
StageResult<SnapshotJob> prepare_snapshot(Stage& stage, std::string_view name) {
  const std::string scene(name);
  const auto vertical = vertical_scene_order(stage);
  const bool is_vertical = std::find(vertical.begin(), vertical.end(), name) != vertical.end();
  if (is_vertical || main_scene_index(stage, name)) {
    // A vertical scene is drawn at 1080 by 1920 whatever the canvas's size.
    const std::uint32_t w = is_vertical ? 1080 : stage.canvas.width, h = is_vertical ? 1920 : stage.canvas.height;
    CORVALITH_TRY(auto engine, running_engine(stage));
    return SnapshotJob([engine, scene, w, h]() -> StageResult<ziroraraz::RgbaImage> {
      engine->warm_scene(scene);
      auto drawn = engine->render_scene_picture(scene, w, h, w, h);
      if (!drawn) return std::unexpected(say(ziroraraz::engine_error_text(drawn.error())));
      return checked(drawn);
    });
  }
  CORVALITH_CHECK_OR_RETURN(find_source(stage, name));
  CORVALITH_TRY(auto engine, running_engine(stage));
  // One source alone: the engine draws its picture by itself, at the size it delivers
  // (the canvas size when no picture comes within a second).
  auto entry = engine->source_entry_by_name(scene);
  const auto until = std::chrono::steady_clock::now() + kSourceSizeWait;
  // Ends early when the size is known or the source is gone. The entry is fetched anew after each
  // 50 ms pause, since the one in hand is a snapshot of its state.
  while (entry && !entry->picture_size && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kSourceSizePoll);
    entry = engine->source_entry_by_name(scene);
  }
  if (!entry)
    return std::unexpected(say(fmt::format("Corvalith's own engine can't show \"{}\" on its own yet.", name)));
  const auto size = entry->picture_size.value_or(std::pair{stage.canvas.width, stage.canvas.height});
  const std::uint32_t w = std::max<std::uint32_t>(size.first, 1), h = std::max<std::uint32_t>(size.second, 1);
  const auto id = entry->id;
  return SnapshotJob([engine, id, w, h, scene]() -> StageResult<ziroraraz::RgbaImage> {
    auto drawn = engine->source_picture(id, w, h);
    if (!drawn) return std::unexpected(say(fmt::format("\"{}\" has no picture yet.", scene)));
    return std::move(*drawn);
  });
}

// Takes the program picture when the job runs, not when it is prepared, so it shows the program of
// that later moment.
StageResult<SnapshotJob> prepare_program_snapshot(Stage& stage) {
  CORVALITH_TRY(auto engine, running_engine(stage));
  return SnapshotJob([engine]() -> StageResult<ziroraraz::RgbaImage> {
    auto drawn = engine->program_picture();
    if (!drawn) return std::unexpected(say(ziroraraz::engine_error_text(drawn.error())));
    return checked(drawn);
  });
}

}  // namespace corvalith::studio
