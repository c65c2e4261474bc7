/*
 * Builds, runs and shuts down a media engine, and answers the calls made on it from other threads.
 * start_engine assembles the renderer, sound, outputs hub and threads around one EngineShared,
 * whose state is guarded by shared_->lock. Outputs and frame taps enter that state for the frame
 * loop to feed and leave it through their stop calls. Slow work, such as starting or finishing
 * encoders and drawing pictures, is done after the lock is released, and shutdown_engine takes the
 * parts down in dependency order.
 */
#include "ziroraraz/engine/media_engine.hpp"

#include <algorithm>
#include <chrono>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/audio/devices/monitoring_output.hpp"
#include "ziroraraz/audio/effects/processor_factories.hpp"
#include "ziroraraz/audio/effects/vst_processor.hpp"
#include "ziroraraz/audio/thread/audio_thread.hpp"
#include "ziroraraz/encode/encode_skips.hpp"
#include "ziroraraz/encode/ffmpeg/encoder_probe.hpp"
#include "ziroraraz/encode/output_hub.hpp"
#include "ziroraraz/encode/recording/recording_lifecycle.hpp"
#include "ziroraraz/engine/frame/draw_items.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/frame/frame_loop.hpp"
#include "ziroraraz/engine/picture_checks.hpp"
#include "ziroraraz/engine/sound/audio_lists.hpp"
#include "ziroraraz/engine/sound/sound_pump.hpp"
#include "ziroraraz/engine/sources/source_services.hpp"
#include "ziroraraz/engine/sources/source_watchdog.hpp"
#include "ziroraraz/power/keep_awake.hpp"
#include "ziroraraz/sources/text_picture.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

std::string no_scene(const std::string& name) { return "there's no scene called \"" + name + "\""; }

}  // namespace

EngineResult<std::unique_ptr<MediaEngine>> start_engine(const EngineParams& params, const VideoEncoderSettings& video,
                                                        const AudioEncoderSettings& sound, EngineServices services) {
  // Outputs receive NV12 pictures, which hold one colour sample for each two by two pixels, so
  // both sides must be even.
  if (params.width % 2 != 0 || params.height % 2 != 0 || params.fps < 1 || params.fps > 240) {
    return std::unexpected(engine_errors::PictureSize{params.width, params.height});
  }
  auto factory = services.renderer ? services.renderer : RendererFactory(make_compositor_renderer);
  auto renderer = factory(params);
  if (!renderer) return std::unexpected(renderer.error());

  // Capture devices, picture files and text pictures, where the caller gave none of its own.
  auto text = new_text_renderer(std::nullopt);
  {
    EngineServices capture;
    fill_source_services(capture, text);
    if (!services.open_device) services.open_device = std::move(capture.open_device);
    // Tested before decode_picture_file is filled in below. The default open_picture is for a
    // caller who gave neither hook, and once the default decoder is in place that field no longer
    // tells whether the caller brought one.
    if (!services.decode_picture_file && !services.open_picture)
      services.open_picture = std::move(capture.open_picture);
    if (!services.decode_picture_file) services.decode_picture_file = std::move(capture.decode_picture_file);
    if (!services.render_text) services.render_text = std::move(capture.render_text);
  }
  std::unique_ptr<MediaEngine> engine(new MediaEngine());
  engine->params_ = params;
  // Made before shared_ is attached: from then on a failed start destroys the engine through
  // shutdown_engine, which uses keep_awake_ without checking it.
  engine->keep_awake_ = std::make_unique<KeepAwake>();
  auto shared = std::make_shared<EngineShared>();
  shared->renderer = std::move(*renderer);
  shared->text = std::move(text);
  // Read before services is moved away on the next line. A caller's clock is held by plain
  // pointer, so it has to outlive the engine and its threads.
  shared->clock = services.clock != nullptr ? services.clock : &system_engine_clock();
  shared->services = std::move(services);
  auto& state = shared->state;
  state.params = params;
  state.canvas = canvas_of(params);
  state.video_settings = video;
  // The engine's canvas decides size and rate; whatever the given encoder settings said about them
  // is overwritten.
  state.video_settings.width = params.width;
  state.video_settings.height = params.height;
  state.video_settings.fps_num = state.canvas.rate_num;
  state.video_settings.fps_den = state.canvas.rate_den;
  state.sound_settings = sound;
  // Pictures other engines of the process left out are not this one's.
  state.pacing.encode_skipped_seen = encode_skipped_count();
  engine->shared_ = shared;
  // A caller's own command hook replaces the audio engine: no audio thread starts, audio_ stays
  // empty, and so no sound pump starts further down either.
  if (shared->services.audio_commands) {
    shared->send_audio = shared->services.audio_commands;
  } else if (auto audio = start_audio_thread(kMixRate, std::uint64_t{params.audio_buffer_ms} * kNanosPerMilli); audio) {
    engine->audio_ = std::move(*audio);
    // The lambda holds its own copy of the sender, and mutable lets it call send on that copy.
    shared->send_audio = [sender = engine->audio_->commands](AudioCommand command) mutable {
      (void)sender.send(std::move(command));  // false only once the audio engine has stopped
    };
  } else {
    return std::unexpected(audio.error());
  }
  if (engine->audio_) {
    auto pump = start_sound_pump(engine->audio_->commands);
    if (!pump) return std::unexpected(pump.error());
    shared->sound_pump_commands = pump->commands;
    engine->sound_pump_ = std::make_unique<SoundPump>(std::move(*pump));
  }
  // The encoder probe runs now, off the first output's start.
  choose_h264_encoder_early();
  // VST effects build through the bridge's factory, which gives nothing while hosting is off.
  if (!vst_factory_installed()) install_vst_factory(vst_effect_factory());
  engine->outputs_ = std::make_unique<OutputHub>();

  try {
    // The thread captures the shared_ptr by value, so the state lives as long as the loop does.
    // Without this thread there would be no frames, so failing to start it fails the whole start.
    engine->engine_thread_ = std::thread([shared] {
      async::name_current_thread("corvalith-engine");
      run_frame_loop(*shared);
    });
  } catch (const std::system_error& e) {
    return std::unexpected(message_error(std::string("the engine's thread didn't start (") + e.what() + ")"));
  }
  if (shared->services.start_watchdog) {
    try {
      // Its own shared_ptr matters here more than anywhere: shutdown_engine may detach this
      // thread, which then goes on using the shared state after the engine is gone. Unlike the
      // engine's thread, it may fail to start and the engine still runs.
      engine->watchdog_thread_ = std::thread([shared] {
        async::name_current_thread("corvalith-watchdog");
        run_watchdog_thread(shared);
      });
    } catch (const std::system_error& e) {
      base::log_warn(kTarget, "the engine runs without its source watchdog error={}", e.what());
    }
  }
  return engine;
}

MediaEngine::~MediaEngine() { shutdown_engine(); }

// Stops the producers first, then what they feed: view workers, the frame loop, outputs, watchdog,
// sound, and last the sources. It also runs on an engine whose start failed halfway, which is why
// threads are tested with joinable and the resets accept empty pointers.
void MediaEngine::shutdown_engine() {
  if (!shared_) return;
  // The flag is set before the wake, so a loop roused from its sleep finds it; the other way round
  // it could go back to sleep until its deadline.
  shared_->stop_requested.store(true);
  shared_->clock->wake_all();
  std::vector<ViewKey> views;
  {
    std::lock_guard guard(view_lock_);
    // Keys are copied out so that the workers are stopped without view_lock_ held.
    for (const auto& [key, worker] : view_workers_) views.push_back(key);
  }
  for (auto key : views) stop_view_worker(key);
  if (engine_thread_.joinable()) engine_thread_.join();
  // No frame reaches the outputs now: each gets what is queued and is finished.
  std::vector<OutputId> running;
  {
    std::lock_guard guard(shared_->lock);
    // Ids are gathered first because stop_output takes this same lock and erases from this map.
    for (const auto& [id, output] : shared_->state.outputs) running.push_back(id);
  }
  for (auto id : running) (void)stop_output(id);
  {
    std::lock_guard guard(shared_->lock);
    drain_frame_jobs(*shared_);
    // What is left belongs to plain frame taps, since each output took its own along. Queued frame
    // jobs are drained first, as in stop_frame_tap and stop_output.
    shared_->state.frame_taps.clear();
  }
  outputs_.reset();
  if (watchdog_thread_.joinable()) {
    std::unique_lock lock(shared_->watchdog_lock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWatchdogShutdownDeadlineMs);
    // The wait is bounded so that a watchdog stuck in a slow call can't hang the shutdown. The
    // predicate is checked again on each wake, so a spurious one doesn't count as done.
    const bool done = shared_->watchdog_cv.wait_until(lock, deadline, [&] { return shared_->watchdog_done; });
    lock.unlock();
    if (done) {
      watchdog_thread_.join();
    } else {
      base::log_warn(kTarget, "engine watchdog did not finish before shutdown deadline; detaching");
      watchdog_thread_.detach();
    }
  }
  {
    // A watchdog left to finish on its own must not send to a stopped mixer.
    std::lock_guard guard(shared_->lock);
    shared_->send_audio = {};
    shared_->sound_pump_commands.reset();
  }
  // The pump sends into the audio engine's command channel, so it goes before the audio engine
  // does.
  sound_pump_.reset();
  audio_.reset();
  {
    std::lock_guard guard(monitor_lock_);
    monitor_.reset();
  }
  std::map<SourceId, SourceEntry> sources;
  std::vector<ParkedSource> parked;
  {
    std::lock_guard guard(shared_->lock);
    sources.swap(shared_->state.sources);
    parked.swap(shared_->state.parked_sources);
  }
  // Released in ascending id, outside the lock: a feed's release joins its thread.
  sources.clear();
  parked.clear();
  {
    std::lock_guard guard(shared_->keep_awake_lock);
    // Numbered above both the last applied mark and the newest recorded one, so that this release
    // is the latest. With 4 applied and 6 recorded it becomes 7.
    const auto last = std::max(shared_->keep_awake_applied, shared_->state.keep_awake.epoch) + 1;
    shared_->keep_awake_applied = last;
    keep_awake_->update(false);
    if (shared_->services.keep_awake) shared_->services.keep_awake(last, false);
  }
}

// The layout is worked out under the lock and drawn after it, so a slow read back from the card
// doesn't hold up the frame loop.
EngineResult<RgbaImage> MediaEngine::program_picture() {
  CanvasLayout layout;
  bool nothing = false;
  {
    std::lock_guard guard(shared_->lock);
    const auto& st = shared_->state;
    nothing = !st.on_air_scene;
    if (!nothing) layout = layout_canvas(st, params_.width, params_.height, std::nullopt, shared_->clock->now_ns(), 0);
  }
  if (nothing) {
    // Checked before the buffer is allocated, as no renderer is there to refuse the size. The
    // empty picture is all zero bytes, four a pixel: 1920 by 1080 takes 8,294,400.
    if (auto ok = check_picture_size(params_.width, params_.height); !ok) return std::unexpected(ok.error());
    return RgbaImage{std::vector<std::uint8_t>(static_cast<std::size_t>(params_.width) * params_.height * 4, 0),
                     params_.width, params_.height};
  }
  if (auto* single = std::get_if<SingleLayout>(&layout)) {
    return shared_->renderer->draw_rgba(single->items, single->width, single->height);
  }
  // While a transition runs the layout holds a TransitionFrame instead of a single list, and the
  // renderer blends it by its own path.
  return shared_->renderer->draw_transition_rgba(std::get<TransitionFrame>(layout));
}

// Draws one source alone, stretched to the asked size without regard to its shape. Gives nothing
// for an unknown id, for a source with no picture on the card yet, or when the drawing fails.
std::optional<RgbaImage> MediaEngine::source_picture(SourceId id, std::uint32_t width, std::uint32_t height) {
  width = std::max(width, 1U);
  height = std::max(height, 1U);
  DrawItem item;
  {
    std::lock_guard guard(shared_->lock);
    auto it = shared_->state.sources.find(id);
    if (it == shared_->state.sources.end()) return std::nullopt;
    // Done before on_card is looked at, so that a picture still waiting for upload counts.
    upload_pending_picture(*shared_, id);
    const auto& e = it->second;
    if (!e.on_card) return std::nullopt;
    item.content = Texture{id, e.picture_width, e.picture_height, false};
    item.placement.bounds_type = BoundsType::Stretch;
    item.placement.bounds_width = static_cast<float>(width);
    item.placement.bounds_height = static_cast<float>(height);
    item.linear_light = true;
  }
  auto picture = shared_->renderer->draw_rgba({item}, width, height);
  if (!picture) return std::nullopt;
  return std::move(*picture);
}

// Puts the scene on air at once, even for a slow transition: the animation only records the old
// scene and a start time beside it. An unknown scene is refused before anything changes.
std::expected<void, EngineError> MediaEngine::start_transition(const std::string& scene, TransitionKind kind,
                                                               std::uint64_t duration_ms) {
  std::lock_guard guard(shared_->lock);
  auto& st = shared_->state;
  if (!st.scenes.contains(scene)) return std::unexpected(message_error(no_scene(scene)));
  const auto now = shared_->clock->now_ns();
  const auto old = st.on_air_scene;
  st.on_air_scene = scene;
  // Choosing the scene that is already on air leaves its shown-since time alone.
  if (!old || *old != scene) st.scene_shown_at[scene] = now;
  if (st.graph_signature && std::find(st.graph_signature->scene_names.begin(), st.graph_signature->scene_names.end(),
                                      scene) != st.graph_signature->scene_names.end()) {
    // Keeps the remembered graph in step with what is on air, but only when that graph lists the
    // scene.
    st.graph_signature->program_scene = scene;
  }
  // Animating needs a different scene to come from, a length and a kind other than a cut. A length
  // of 300 ms is stored as 300,000,000 ns.
  const bool animate = old && duration_ms != 0 && !std::holds_alternative<transitions::Cut>(kind) && *old != scene;
  if (animate) {
    st.transition = RunningTransition{*old, std::move(kind), now, duration_ms * kNanosPerMilli};
  } else {
    // Also ends a transition still running from an earlier call, even when the same scene is
    // chosen again.
    st.transition.reset();
  }
  // Comes after on_air_scene has changed, under the same hold of the lock, so the sound follows
  // the new scene.
  sync_audio_lists(*shared_);
  return {};
}

EngineResult<OutputId> MediaEngine::start_frame_tap(const OutputRequest& request, FrameConsumer consumer) {
  if (request.rate_divisor < 1 || request.width < 2 || request.width % 2 != 0 || request.height < 2 ||
      request.height % 2 != 0) {
    return std::unexpected(message_error("a frame tap needs even sides and a rate divisor of 1 or more"));
  }
  std::lock_guard guard(shared_->lock);
  auto& st = shared_->state;
  if (request.scene && !st.scenes.contains(*request.scene))
    return std::unexpected(message_error(no_scene(*request.scene)));
  FrameTap tap;
  // Taps and outputs draw ids from one counter, so an id names one or the other.
  tap.id = st.next_id++;
  tap.spec.scene = request.scene;
  tap.spec.width = request.width;
  tap.spec.height = request.height;
  tap.spec.rate_divisor = request.rate_divisor;
  tap.scaling = request.scaling;
  tap.consumer = std::move(consumer);
  st.frame_taps.push_back(std::move(tap));
  return st.frame_taps.back().id;
}

bool MediaEngine::stop_frame_tap(OutputId id) {
  FrameConsumer dropped;
  {
    std::lock_guard guard(shared_->lock);
    drain_frame_jobs(*shared_);
    auto& taps = shared_->state.frame_taps;
    const auto it = std::ranges::find(taps, id, &FrameTap::id);
    // An output's taps carry the output's id and are refused here; they go with the output in
    // stop_output, which also finishes its encoders.
    if (it == taps.end() || shared_->state.outputs.contains(id)) return false;
    dropped = std::move(it->consumer);
    taps.erase(it);
  }
  // The consumer's own clean-up runs here, without the lock.
  dropped = {};
  return true;
}

// Works in three steps: copy the settings under the lock, start encoders and files without it,
// then take the lock again to register the output. Failing at any step returns before the output
// is registered.
EngineResult<OutputId> MediaEngine::start_output(const OutputTarget& target, const OutputRequest& request) {
  bool bad_track = request.main_track > 6;
  for (auto t : request.extra_tracks) bad_track = bad_track || t > 5;
  // A width or height of 0 passes this test on purpose: it stands for the engine's own size,
  // filled in below.
  if (request.rate_divisor < 1 || bad_track || request.width % 2 != 0 || request.height % 2 != 0) {
    return std::unexpected(
        message_error("a canvas needs even sides, a rate divisor of 1 or more, and a track from 1 to 6"));
  }
  VideoEncoderSettings video;
  AudioEncoderSettings sound;
  CanvasRate canvas;
  {
    std::lock_guard guard(shared_->lock);
    const auto& st = shared_->state;
    if (request.scene && !st.scenes.contains(*request.scene)) {
      return std::unexpected(message_error(no_scene(*request.scene)));
    }
    // The request's own encoder settings win over the engine's. They are copied so that the lock
    // can go before the encoders start.
    video = request.video.value_or(st.video_settings);
    sound = st.sound_settings;
    canvas = st.canvas;
  }
  // Extra qualities count only for a stream; a recording or replay ignores the list.
  const bool qualities = target.kind == OutputTarget::Kind::Stream && !request.extra_qualities.empty();
  if (qualities) {
    const bool bad = request.extra_qualities.size() > kMostExtraQualities ||
                     std::ranges::any_of(request.extra_qualities, [](const ExtraQuality& q) {
                       return q.width < 2 || q.height < 2 || q.width % 2 != 0 || q.height % 2 != 0 || q.kbps == 0;
                     });
    if (bad) return std::unexpected(message_error("extra qualities: at most 4, even sides and a bitrate each"));
  }
  const auto width = request.width == 0 ? params_.width : request.width;
  const auto height = request.height == 0 ? params_.height : request.height;
  auto settings = output_video_settings(video, width, height, canvas, request.rate_divisor);
  // A stream keeps the low-latency encode; a recording or a replay buffer goes to files.
  settings.file_only = target.kind != OutputTarget::Kind::Stream;
  std::optional<std::string> path;
  // A replay buffer gets no path here, so the pipeline opens a file only for a recording.
  if (target.kind == OutputTarget::Kind::Record) path = target.path;

  // The encoders start and the file opens without the engine's lock.
  auto pipeline = new_output_pipeline(settings, output_sound_settings(sound, request.sound_kbps), path,
                                      request.extra_tracks.size());
  if (!pipeline) return std::unexpected(pipeline.error());
  pipeline->track_names = request.track_names;
  // The variable's presence alone counts, whatever its value. A failed move is only logged, and
  // the sound is then encoded where it was.
  if (std::getenv("ZIRORARAZ_AAC_ON_RENDER_THREAD") == nullptr) {
    if (auto failed = move_sound_encoders_to_threads(*pipeline)) {
      base::log_warn(kTarget, "the sound encoder stays on the render thread error={}", engine_error_text(*failed));
    }
  }
  if (target.kind == OutputTarget::Kind::Stream) {
    // Every sound track gets its own slot in the stream.
    enable_multitrack(*pipeline);
    if (qualities) {
      std::vector<VideoEncodeSettings> asked;
      for (const auto& q : request.extra_qualities) {
        // Each extra quality starts as a copy of the main settings, so it differs in size and
        // bitrate alone.
        auto each = settings;
        each.width = q.width;
        each.height = q.height;
        each.kbps = q.kbps;
        asked.push_back(each);
      }
      const auto added = add_extra_qualities(*pipeline, asked);
      base::log_info(kTarget, "more qualities in the stream asked={} added={}", asked.size(), added);
    }
  }
  if (target.kind == OutputTarget::Kind::Replay) enable_replay_buffer(*pipeline, target.seconds, target.megabytes);
  // Sizes are read back from the pipeline, not from the request, because fewer qualities may have
  // been added than were asked for. It has to happen before the pipeline is moved into the running
  // output.
  const auto quality_sizes = [&] {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    for (const auto& q : pipeline->extra_qualities) sizes.emplace_back(q.slot.settings.width, q.slot.settings.height);
    return sizes;
  }();
  base::log_info(kTarget, "an output starts encoder={} replay={} sound_kbps={}", pipeline->video.encoder->encoder_name,
                 target.kind == OutputTarget::Kind::Replay, pipeline->sound_settings.kbps);

  auto running = RunningOutput::start(std::move(*pipeline),
                                      target.kind == OutputTarget::Kind::Stream ? target.sink : PacketSink{});
  if (!running) return std::unexpected(running.error());
  std::shared_ptr<RunningOutput> output = std::move(*running);
  if (auto mix = outputs_->ensure_mix(audio_.get()); !mix) {
    base::log_warn(kTarget, "the output records no mixed sound error={}", engine_error_text(mix.error()));
  }
  // The main track's bus comes first, then the extra tracks in the order they were asked for.
  std::vector<std::size_t> buses{static_cast<std::size_t>(request.main_track)};
  for (auto t : request.extra_tracks) buses.push_back(static_cast<std::size_t>(t));

  OutputId id = 0;
  std::optional<KeepAwakeMark> mark;
  {
    std::lock_guard guard(shared_->lock);
    auto& st = shared_->state;
    // Checked a second time because the lock was free while the encoders started, and the scene
    // may have been removed meanwhile.
    if (request.scene && !st.scenes.contains(*request.scene)) {
      return std::unexpected(message_error(no_scene(*request.scene)));  // the output finishes as it goes
    }
    id = st.next_id++;
    output->set_id(id);
    FrameTap tap;
    tap.id = id;
    tap.spec.scene = request.scene;
    tap.spec.width = width;
    tap.spec.height = height;
    tap.spec.rate_divisor = request.rate_divisor;
    tap.spec.audience = target.kind == OutputTarget::Kind::Stream ? 1 : 2;
    // The consumer shares ownership of the output, so the output can't vanish while a tap still
    // refers to it. Index 0 marks the main picture.
    tap.consumer = [output](const Nv12Frame& picture, std::uint64_t frame_time_ns) {
      output->offer_picture(picture, frame_time_ns, 0);
    };
    tap.encoder_ms = [output] { return output->last_encode_ms(); };
    OutputRecord record;
    record.kind = target.kind == OutputTarget::Kind::Stream   ? OutputKind::Stream
                  : target.kind == OutputTarget::Kind::Replay ? OutputKind::Replay
                                                              : OutputKind::Record;
    record.canvas = tap.spec;
    record.records_file = record.kind == OutputKind::Record;
    record.role = tap.spec.audience;
    record.canvas.main_track = request.main_track;
    record.extra_qualities = quality_sizes.size();
    record.scaling = request.scaling;
    record.follows_vertical = request.follows_vertical;
    record.source_alone = request.source_alone;
    st.outputs.emplace(id, std::move(record));
    sync_audio_lists(*shared_);
    // Copied before the tap is moved into the list; the extra qualities take their scene and rate
    // from it.
    auto main_spec = tap.spec;
    st.frame_taps.push_back(std::move(tap));
    // Each extra quality is a picture of its own size, handed over after the main one.
    for (std::size_t i = 0; i < quality_sizes.size(); ++i) {
      FrameTap quality;
      quality.id = id;
      quality.spec = main_spec;
      quality.spec.width = quality_sizes[i].first;
      quality.spec.height = quality_sizes[i].second;
      // Numbering starts at 1, after the main picture's 0: with qualities of 1280 by 720 and 854
      // by 480, the first is offered as 1 and the second as 2.
      quality.consumer = [output, n = i + 1](const Nv12Frame& picture, std::uint64_t frame_time_ns) {
        output->offer_picture(picture, frame_time_ns, n);
      };
      st.frame_taps.push_back(std::move(quality));
    }
    outputs_->add(id, output, std::move(buses));
    refresh_status_board(*shared_);
    // The mark is made under the lock and applied after it, as stop_output does too.
    mark = update_keep_awake_mark(st);
  }
  apply_keep_awake(mark);
  return id;
}

// Takes every trace of the output out of the shared state in one hold of the lock, then finishes
// its encoders outside it. An id with no output is not an error: it returns success.
std::expected<void, EngineError> MediaEngine::stop_output(OutputId id) {
  const auto started = std::chrono::steady_clock::now();
  auto since = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  };
  base::log_info(kTarget, "an output stops id={}", id);
  std::vector<FrameConsumer> dropped_taps;
  std::shared_ptr<RunningOutput> output;
  std::optional<KeepAwakeMark> mark;
  {
    std::lock_guard guard(shared_->lock);
    base::log_info(kTarget, "an output stops: the engine's lock taken id={} waited_ms={}", id, since());
    // Frames already queued for the taps are handed over before the taps go, so the output's last
    // pictures aren't lost.
    drain_frame_jobs(*shared_);
    base::log_info(kTarget, "an output stops: its last frames handed over id={} at_ms={}", id, since());
    // The output's picture and its extra qualities' pictures go together.
    std::erase_if(shared_->state.frame_taps, [&](FrameTap& t) {
      if (t.id != id) return false;
      // Consumers are moved out rather than destroyed in place, so their release of the output
      // happens after the lock is gone.
      dropped_taps.push_back(std::move(t.consumer));
      return true;
    });
    output = outputs_->remove(id);
    shared_->state.outputs.erase(id);
    sync_audio_lists(*shared_);
    refresh_status_board(*shared_);
    mark = update_keep_awake_mark(shared_->state);
  }
  apply_keep_awake(mark);
  if (!output) return {};
  // Finishing can take long, so it runs without the lock; its error goes to the caller, although
  // the output is already out of the state by then.
  auto finished = output->finish();
  if (!finished) return finished;
  base::log_info(kTarget, "an output stopped: its encoders finished id={} at_ms={}", id, since());
  return {};
}

// Changes the placement in the live scene straight away, without applying a graph. Item id 0 is
// refused, and false also means that the scene or the item wasn't found.
bool MediaEngine::set_engine_item_transform(const std::string& scene, ItemId item, const GraphTransform& transform) {
  if (item == 0) return false;
  std::lock_guard guard(shared_->lock);
  auto it = shared_->state.scenes.find(scene);
  if (it == shared_->state.scenes.end()) return false;
  for (auto& i : it->second) {
    if (i.item_id == item) {
      i.placement = transform;
      return true;
    }
  }
  return false;
}

std::optional<std::string> MediaEngine::item_status_by_name(const std::string& name) {
  // Doesn't wait for a busy engine: if the lock is taken, the answer comes from the status board,
  // which may be a little behind. source_list and status work the same way.
  std::unique_lock lock(shared_->lock, std::try_to_lock);
  if (!lock.owns_lock()) {
    std::lock_guard board(shared_->status_lock);
    for (const auto& [n, text] : shared_->status_board.source_states) {
      if (n == name) return text;
    }
    return std::nullopt;
  }
  const auto& st = shared_->state;
  // A recorded failure is reported ahead of a live source under the same name.
  if (const auto f = st.failed_sources.find(name); f != st.failed_sources.end()) return "failed: " + f->second.message;
  const auto it = st.source_ids_by_name.find(name);
  if (it == st.source_ids_by_name.end()) return std::nullopt;
  const auto e = st.sources.find(it->second.first);
  if (e == st.sources.end()) return std::nullopt;
  return source_state_text(e->second);
}

// Unlike the status calls this one waits for the lock, so its answer is current.
std::optional<SourceId> MediaEngine::source_id_by_name(const std::string& name) {
  std::lock_guard guard(shared_->lock);
  const auto it = shared_->state.source_ids_by_name.find(name);
  if (it == shared_->state.source_ids_by_name.end()) return std::nullopt;
  return it->second.first;
}

std::optional<std::string> MediaEngine::on_air_scene() {
  std::lock_guard guard(shared_->lock);
  return shared_->state.on_air_scene;
}

std::vector<std::string> MediaEngine::scene_names() {
  std::lock_guard guard(shared_->lock);
  const auto& st = shared_->state;
  std::vector<std::string> out;
  for (const auto& [name, items] : st.scenes) {
    // Groups are stored among the scenes, so their names are filtered out here.
    if (std::ranges::find(st.group_names, name) == st.group_names.end()) out.push_back(name);
  }
  return out;
}

std::vector<SourceListEntry> MediaEngine::source_list() {
  std::unique_lock lock(shared_->lock, std::try_to_lock);
  if (lock.owns_lock()) return collect_source_list(shared_->state);
  std::lock_guard board(shared_->status_lock);
  return shared_->status_board.source_list;
}

StatusSnapshot MediaEngine::status() {
  std::unique_lock lock(shared_->lock, std::try_to_lock);
  if (lock.owns_lock()) return status_snapshot(shared_->state);
  std::lock_guard board(shared_->status_lock);
  return shared_->status_board;
}

void MediaEngine::press_push_key(SourceId id, bool talk, bool pressed) {
  if (!shared_->send_audio) return;
  shared_->send_audio(
      audio_command::PushHold{id, static_cast<std::uint8_t>(talk ? 1 : 0), static_cast<std::uint8_t>(pressed ? 1 : 0)});
}

// Sent under the lock because shutdown_engine empties send_audio under it; after that the call
// does nothing.
void MediaEngine::set_true_peak(bool on) {
  std::lock_guard guard(shared_->lock);
  if (shared_->send_audio) shared_->send_audio(audio_command::SetTruePeak{static_cast<std::uint8_t>(on ? 1 : 0)});
}

void MediaEngine::set_low_latency_audio(bool on) {
  std::lock_guard guard(shared_->lock);
  if (shared_->send_audio) shared_->send_audio(audio_command::SetLowLatency{static_cast<std::uint8_t>(on ? 1 : 0)});
}

}  // namespace corvalith::ziroraraz

#include "ziroraraz/engine/apply/graph_apply.hpp"

namespace corvalith::ziroraraz {

// Hands on the shared_ptr itself, so that work left with a worker can keep the state alive after
// this call returns.
std::vector<std::string> MediaEngine::apply_engine_graph(const json::Value& document) {
  return apply_graph(shared_, document);
}

SceneApplyResult MediaEngine::apply_engine_scene(const json::Value& document) {
  return apply_scene_quickly(shared_, document);
}

}  // namespace corvalith::ziroraraz
