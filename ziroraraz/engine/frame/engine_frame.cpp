/*
 * Source pictures become canvas pictures for the frame taps here, often over more than one frame.
 * Pictures are gathered into a list, uploaded, and drawn into the renderings of a new job, which
 * goes to the back of shared.frame_jobs. Jobs are handed out from the front, in the same frame or
 * a later one, once the oldest job's read-backs are finished. A job names its taps by id and its
 * pictures by index, so renderings are appended and not reordered once an index is given out. A
 * frame holds shared.lock until its counters are settled; the status board has a second lock of
 * its own.
 */
#include "ziroraraz/engine/frame/engine_frame.hpp"

#include "ziroraraz/engine/sound/audio_lists.hpp"

#include <exception>
#include <set>

#include "base/log.hpp"
#include "ziroraraz/encode/encode_skips.hpp"
#include "ziroraraz/engine/frame/draw_items.hpp"
#include "ziroraraz/engine/frame/preview_views.hpp"
#include "ziroraraz/engine/frame/stinger.hpp"
#include "ziroraraz/engine/frame/video_delay.hpp"
#include "ziroraraz/engine/outputs/scaled_output.hpp"
#include "ziroraraz/engine/picture_checks.hpp"
#include "ziroraraz/frame_stages/frame_stages.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

// Needs a non-null pointer, since rethrowing a null one is undefined; the callers here pass
// current_exception() from inside a catch block. An exception with an empty what() gets the
// general text, so a log line isn't left without a reason.
std::string fault_text(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& x) {
    return x.what()[0] != '\0' ? std::string(x.what()) : std::string("a fault");
  } catch (...) {
    return "a fault";
  }
}

void gather(EngineState& state, const std::set<SourceId>& needed, std::uint64_t now, std::vector<FramePicture>& out) {
  std::uint64_t faults = 0;
  for (auto& [id, entry] : state.sources) {
    // The parked picture is listed before the feed is asked, so a newer picture from the same
    // source comes after it in the list.
    if (entry.pending && needed.contains(id)) {
      out.push_back({id, std::move(*entry.pending), true});
      entry.pending.reset();
    }
    if (!entry.feed) continue;
    // The guard sits inside the loop, so a feed that throws ends its own turn and the remaining
    // sources are still asked.
    try {
      // Feeds that no canvas shows are told so and asked all the same; what they deliver replaces
      // the picture parked earlier, so at most one waits per source.
      entry.feed->set_needed(needed.contains(id));
      if (auto p = entry.feed->take_picture(now)) {
        if (needed.contains(id)) {
          out.push_back({id, std::move(*p), false});
        } else {
          entry.pending = std::move(*p);  // parked: no canvas draws it now
        }
      }
    } catch (...) {
      const auto why = fault_text(std::current_exception());
      base::log_error(kTarget, "a source faulted: stopped source={} why={}", id, why);
      // Without a feed the source is passed over from the next frame on, so one fault is counted
      // and logged once, not on each frame.
      entry.feed.reset();
      entry.faulted = true;
      entry.trouble = SourceTrouble{SourceNoticeKind::Faulted, why, now};
      ++faults;
    }
  }
  state.faults_total += faults;
}

void upload(EngineState& state, EngineRenderer& renderer, std::vector<FramePicture>& pictures) {
  for (auto& g : pictures) {
    auto it = state.sources.find(g.id);
    if (it == state.sources.end()) continue;
    auto& entry = it->second;
    // When the upload fails, the entry keeps the size and the on_card flag of its last good
    // upload.
    if (auto ok = renderer.upload(g.id, g.picture); ok) {
      entry.on_card = true;
      entry.picture_width = picture_width(g.picture);
      entry.picture_height = picture_height(g.picture);
      entry.uploads++;
      entry.has_sent_frames = true;
      entry.status_text.reset();
    } else {
      base::log_warn(kTarget, "a source's picture didn't reach the graphics card source={} error={}", g.id,
                     engine_error_text(ok.error()));
    }
  }
}

EngineResult<std::unique_ptr<PendingCanvas>> compose(EngineShared& shared, const CanvasSpec& spec,
                                                     std::uint64_t time) {
  // The layout holds either plain items or a transition between scenes, and the type it holds
  // picks the renderer call.
  auto layout = layout_canvas(shared.state, spec.width, spec.height, spec.scene, time, spec.audience);
  if (auto* single = std::get_if<SingleLayout>(&layout)) {
    return shared.renderer->compose(single->items, spec.width, spec.height);
  }
  return shared.renderer->compose_transition(std::get<TransitionFrame>(layout));
}

// One due tap's ask: the canvas it takes, and for an output with a scale filter the
// canvas its picture is stretched from.
struct TapAsk {
  OutputId id = 0;
  CanvasSpec spec;
  OutputScaling scaling;
  // Empty until the ask is drawn. An ask that gets no rendering stays empty and is left out of the
  // job's tap_rendering.
  std::optional<std::size_t> rendering;
};

// An output's scaling applies to its own picture, the first of its taps; its extra
// qualities compose at their sizes. A base left at 0 is the engine's canvas.
OutputScaling scaling_of(const EngineState& state, const FrameTap& tap, bool first_of_output) {
  const auto it = state.outputs.find(tap.id);
  if (!first_of_output) return {};
  // The output's entry in the state wins over the scaling the tap carries, which counts only when
  // the output has no entry.
  auto scaling = it == state.outputs.end() ? tap.scaling : it->second.scaling;
  if (scaling.filter == kNoScaling) return {};
  // One missing side replaces both: a base of 1280x0 on a 1920x1080 engine canvas becomes
  // 1920x1080, not 1280x1080.
  if (scaling.base_width == 0 || scaling.base_height == 0) {
    scaling.base_width = state.params.width;
    scaling.base_height = state.params.height;
  }
  return scaling;
}

// Taps that ask for equal specs share one index, and so one composition and one read-back. A
// failed composition is stored too, so the next tap with that spec gets the same failure instead
// of a second try. The filter test keeps a stretched picture of the same size from passing for a
// canvas.
std::size_t composed_rendering(EngineShared& shared, FrameJob& job, const CanvasSpec& spec, std::uint64_t time) {
  for (std::size_t i = 0; i < job.renderings.size(); ++i) {
    if (job.renderings[i].scale_filter == kNoScaling && job.renderings[i].spec == spec) return i;
  }
  Rendering r;
  r.spec = spec;
  if (auto pending = compose(shared, spec, time)) {
    r.pending = std::move(*pending);
  } else {
    r.failure = engine_error_text(pending.error());
  }
  job.renderings.push_back(std::move(r));
  return job.renderings.size() - 1;
}

// The canvases composed so far, with their pictures on the card, and where each is
// among the renderings.
struct FrameCanvases {
  std::vector<RenderTarget> targets;
  std::vector<std::size_t> renderings;
};

FrameCanvases frame_canvases(const FrameJob& job) {
  FrameCanvases out;
  for (std::size_t i = 0; i < job.renderings.size(); ++i) {
    const auto& r = job.renderings[i];
    // Stretched pictures are left out, so a position in targets can differ from the index in the
    // job: canvas, stretched, canvas would give renderings {0, 2}. A failed canvas stays in the
    // list with a null picture.
    if (r.scale_filter != kNoScaling) continue;
    out.targets.push_back({r.spec, r.pending ? r.pending->picture() : nullptr});
    out.renderings.push_back(i);
  }
  return out;
}

// Nothing when the output's canvas has no picture this frame; a canvas that failed
// hands its failure on to the output.
std::optional<std::size_t> stretched_rendering(EngineShared& shared, FrameJob& job, const FrameCanvases& canvases,
                                               const TapAsk& ask) {
  for (std::size_t i = 0; i < job.renderings.size(); ++i) {
    const auto& r = job.renderings[i];
    if (r.scale_filter == ask.scaling.filter && r.spec == ask.spec) return i;
  }
  if (const auto* canvas = canvas_target_of(canvases.targets, ask.spec, ask.scaling)) {
    // The pointer leads into canvases.targets, so its distance from the start is the position
    // there, and renderings turns that into the job's index. This holds only while the vector is
    // alive and unchanged.
    const auto index = canvases.renderings[static_cast<std::size_t>(canvas - canvases.targets.data())];
    if (!job.renderings[index].pending) return index;
  }
  const auto compositor = shared.renderer->compositor();
  if (!compositor) return std::nullopt;  // a renderer off the card has no pictures to stretch
  auto picture = render_scaled_output(*compositor, canvases.targets, ask.spec, ask.scaling);
  // There are three outcomes: an error is kept as a failed rendering, an empty result gives the
  // output nothing this frame, and a picture becomes a pending canvas.
  if (picture && !*picture) return std::nullopt;
  Rendering r;
  r.spec = ask.spec;
  r.scale_filter = ask.scaling.filter;
  if (picture) {
    r.pending = pending_canvas_of(compositor, std::move(**picture));
  } else {
    r.failure = engine_error_text(picture.error());
  }
  job.renderings.push_back(std::move(r));
  return job.renderings.size() - 1;
}

void draw_taps(EngineShared& shared, std::uint64_t frame_time) {
  auto& state = shared.state;
  if (state.frame_taps.empty()) return;
  auto job = std::make_unique<FrameJob>();
  job->time_ns = frame_time;
  std::vector<TapAsk> asks;
  std::set<OutputId> seen;
  for (const auto& tap : state.frame_taps) {
    job->tap_ids.push_back(tap.id);
    // Noted before the rate check, so that when an output's first tap isn't due, its second isn't
    // taken for the first and given the scaling.
    const bool first_of_output = seen.insert(tap.id).second;
    const auto divisor = tap.spec.rate_divisor;
    // A divisor of 2 draws at counters 0, 2, 4 and so on. A divisor of 0 is due only at counter 0,
    // and testing for it first avoids a division by zero.
    if (divisor == 0 ? state.frame_counter != 0 : state.frame_counter % divisor != 0) continue;
    TapAsk ask{tap.id, tap.spec, scaling_of(state, tap, first_of_output), std::nullopt};
    // Settled before specs are compared, so sharing of canvases goes by the resulting audience.
    ask.spec.audience = canvas_audience(state, ask.spec.scene, ask.spec.audience);
    asks.push_back(std::move(ask));
  }
  // Canvases as asked first, then the canvases scaled outputs draw from (unless one
  // of those is among them), then the scaled pictures stretched from them.
  for (auto& ask : asks) {
    if (ask.scaling.filter == kNoScaling) ask.rendering = composed_rendering(shared, *job, ask.spec, frame_time);
  }
  for (const auto& ask : asks) {
    // The list is built anew for each ask because the loop itself adds canvases; one added for an
    // earlier output is then found here.
    if (ask.scaling.filter == kNoScaling || canvas_target_of(frame_canvases(*job).targets, ask.spec, ask.scaling)) {
      continue;
    }
    auto canvas = ask.spec;
    canvas.width = ask.scaling.base_width;
    canvas.height = ask.scaling.base_height;
    composed_rendering(shared, *job, canvas, frame_time);
  }
  // Taken after the last canvas is added. The loop below appends only stretched pictures, which
  // the list leaves out, so one list serves all the asks.
  const auto canvases = frame_canvases(*job);
  for (auto& ask : asks) {
    if (ask.scaling.filter != kNoScaling) ask.rendering = stretched_rendering(shared, *job, canvases, ask);
  }
  for (const auto& ask : asks) {
    if (ask.rendering) job->tap_rendering.emplace_back(ask.id, *ask.rendering);
  }
  // A frame in which no tap was due queues nothing.
  if (!job->renderings.empty()) shared.frame_jobs.push_back(std::move(job));
}

// Hands the job's pictures to its taps; answers the time the taps took, in µs.
std::uint64_t deliver(EngineShared& shared, FrameJob& job) {
  // Runs parallel to the renderings; an empty place means that picture failed.
  std::vector<std::optional<Nv12Frame>> frames(job.renderings.size());
  for (std::size_t i = 0; i < job.renderings.size(); ++i) {
    auto& r = job.renderings[i];
    if (!r.pending) continue;
    auto frame = r.pending->wait();
    if (frame) {
      frames[i] = std::move(*frame);
    } else {
      r.failure = engine_error_text(frame.error());
    }
  }
  // The clock is read after all the waits, so the time reported covers the consumers and not the
  // card.
  const auto handing = shared.clock->now_ns();
  for (const auto& [tap_id, index] : job.tap_rendering) {
    const auto& rendering = job.renderings[index];
    if (!frames[index]) {
      base::log_warn(kTarget, "a frame tap's picture couldn't be made output={} error={}", tap_id, rendering.failure);
      continue;
    }
    for (auto& tap : shared.state.frame_taps) {
      if (tap.id != tap_id || !tap.consumer) continue;
      try {
        // The frame is lent for the call only: it goes back to the renderer after the last tap, so
        // a consumer that needs it longer must copy it.
        tap.consumer(*frames[index], job.time_ns);
      } catch (...) {
        base::log_error(kTarget, "a frame tap's consumer failed output={} why={}", tap_id,
                        fault_text(std::current_exception()));
      }
    }
  }
  const auto handed = elapsed_ns(handing, shared.clock->now_ns()) / 1000;
  for (auto& frame : frames) {
    if (frame) shared.renderer->recycle(std::move(*frame));
  }
  return handed;
}

// Hands finished read-backs to the taps in order; waits for the card only when too
// many frames are queued.
std::uint64_t supervise(EngineShared& shared, bool drain) {
  std::uint64_t handed_us = 0;
  auto& jobs = shared.frame_jobs;
  while (!jobs.empty()) {
    auto& front = *jobs.front();
    // With a limit of 4, the fourth queued job forces a wait for the oldest, so at most three are
    // left when a frame ends.
    const bool forced = !drain && jobs.size() >= kMostQueuedFrameJobs;
    if (forced) {
      count_forced_gpu_wait();
      shared.state.pacing.forced_gpu_waits_window++;
    }
    const auto wait_start = forced ? shared.clock->now_ns() : 0;
    bool ready = drain || forced;
    if (!ready) {
      ready = true;
      for (const auto& r : front.renderings) {
        // Failed renderings have nothing pending and don't hold the job back; a job of failures
        // alone is delivered at once, which logs them.
        if (r.pending && !r.pending->finished()) ready = false;
      }
    }
    // Stops at the first unfinished job even if later ones are ready, which keeps the pictures in
    // frame order.
    if (!ready) break;
    handed_us += deliver(shared, front);
    if (forced) shared.state.pacing.gpu_wait_us_total += elapsed_ns(wait_start, shared.clock->now_ns()) / 1000;
    jobs.erase(jobs.begin());
  }
  return handed_us;
}

// The outputs' share of the frame: the time it spent handing them pictures, and how
// long their encoders, on threads of their own, take for each picture.
void note_encoding(EngineState& state, std::uint64_t handed_us) {
  auto& p = state.pacing;
  p.encode_us_total += handed_us;
  bool outputs = false;
  float slowest = 0;
  for (const auto& tap : state.frame_taps) {
    if (!tap.encoder_ms) continue;
    outputs = true;
    slowest = std::max(slowest, tap.encoder_ms());
  }
  p.encoder_ms = slowest;
  if (!outputs) {
    p.encode_ms_avg = 0;
  } else if (handed_us > 0) {
    const float ms = static_cast<float>(handed_us) / 1000.0F;
    // The first value seeds the average, later ones count for a tenth: 4 ms followed by a 6 ms
    // frame gives 4.2 ms. A frame that handed over nothing leaves it alone.
    p.encode_ms_avg = p.encode_ms_avg == 0 ? ms : p.encode_ms_avg * 0.9F + ms * 0.1F;
  }
}

}  // namespace

// An exception that escapes releases the lock through the guard, but skips the rest of the frame,
// including the step of frame_counter.
void run_engine_frame(EngineShared& shared, const FrameTiming& timing) {
  auto& clock = *shared.clock;
  std::unique_lock guard(shared.lock);
  std::uint64_t stage = clock.now_ns();
  add_stage_since(timing.call_start_ns, FrameStage::Lock, stage);
  auto& state = shared.state;
  state.frames_missed_total += timing.late_periods;
  DelayAsks delays;
  const auto needed = shown_sources(state, delays);
  const auto now = clock.now_ns();
  std::vector<FramePicture> pictures;
  gather(state, needed, now, pictures);
  run_video_delays(shared, delays, pictures, now);
  mark_stage(stage, FrameStage::Gather, clock.now_ns());
  upload(state, *shared.renderer, pictures);
  mark_stage(stage, FrameStage::Upload, clock.now_ns());
  // Checked before drawing, so the first frame at or past the end is drawn without the transition:
  // start 1000 and duration 500 end it at frame time 1500.
  if (state.transition && timing.frame_time_ns >= state.transition->start_ns + state.transition->duration_ns) {
    state.transition.reset();
  }
  end_finished_stinger(shared, timing.frame_time_ns);
  mark_stage(stage, FrameStage::Misc, clock.now_ns());
  if (!state.frame_taps.empty()) {
    draw_taps(shared, timing.frame_time_ns);
    mark_stage(stage, FrameStage::Draw, clock.now_ns());
  }
  // Comes after drawing, so the job just queued counts towards the limit, and before the missed
  // frames are classified, which reads the totals updated here.
  note_encoding(state, supervise(shared, false));
  mark_stage(stage, FrameStage::GpuWait, clock.now_ns());

  const auto end = clock.now_ns();
  add_stage_since(timing.call_start_ns, FrameStage::Total, end);
  state.last_frame_ms = static_cast<float>(static_cast<double>(elapsed_ns(timing.call_start_ns, end)) / 1e6);
  state.max_frame_ms = std::max(state.max_frame_ms, state.last_frame_ms);
  // Raised after drawing, so the first frame is drawn at counter 0, where each rate divisor is
  // due.
  state.frame_counter++;
  shared.load_level.store(step_load_level(state.pacing));
  // The hidden count isn't taken from the state, so it is capped at the number of views to keep
  // the subtraction below from wrapping around.
  const auto views_hidden = std::min<std::uint64_t>(hidden_view_count(), state.views.size());
  const auto warning = classify_missed_frames(
      state.pacing, {timing.late_periods, frame_period_ns(state.params.fps, state.params.ntsc), end, encode_skipped_count(),
                     {static_cast<std::uint32_t>(state.views.size() - views_hidden), last_hidden_change()},
                     state.frames_missed_total, state.last_frame_ms});
  // A transition that ended, a scene that changed: the mixer hears who is on now.
  sync_audio_lists(shared);
  refresh_status_board(shared);
  guard.unlock();
  // Logged after the unlock, so nobody waits for the engine while the line is written.
  if (warning) log_missed_frames(*warning);
}

void upload_pending_picture(EngineShared& shared, SourceId id) {
  auto it = shared.state.sources.find(id);
  if (it == shared.state.sources.end() || !it->second.pending) return;
  auto& e = it->second;
  if (shared.renderer->upload(id, *e.pending)) {
    e.on_card = true;
    e.picture_width = picture_width(*e.pending);
    e.picture_height = picture_height(*e.pending);
    e.uploads++;
  }
  // Dropped whether or not the upload worked; a failed one isn't tried again.
  e.pending.reset();
}

void refresh_status_board(EngineShared& shared) {
  // Built before the status lock is taken, so a reader of the board waits only for the move.
  auto snapshot = status_snapshot(shared.state);
  std::lock_guard status(shared.status_lock);
  shared.status_board = std::move(snapshot);
}

// Waits for each queued job in turn. It takes no lock itself, and the time the consumers take is
// not added to the encoding totals.
void drain_frame_jobs(EngineShared& shared) { supervise(shared, true); }

}  // namespace corvalith::ziroraraz
