// The media engine's handle: the one object through which the Studio drives the
// engine. start_engine builds it with its frame loop and watchdog threads; every
// operation is a method; dropping the handle shuts the engine down within its
// deadlines (the watchdog gets 2 s, then it is left to finish on its own).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "ziroraraz/encode/recording/recording_progress.hpp"
#include "ziroraraz/encode/stream_tag.hpp"
#include "ziroraraz/engine/apply/quick_scene_apply.hpp"
#include "ziroraraz/engine/engine_shared.hpp"
#include "ziroraraz/engine/frame/preview_views.hpp"
#include "ziroraraz/engine/sources/media_player.hpp"
#include "ziroraraz/engine_params.hpp"
#include "ziroraraz/gpu/item_rect.hpp"
#include "ziroraraz/gpu/transition.hpp"

namespace corvalith::ziroraraz {

// What an output or a frame tap asks for.
struct OutputRequest {
  std::vector<std::uint64_t> extra_tracks;
  std::vector<std::string> track_names;
  std::vector<ExtraQuality> extra_qualities;
  std::optional<std::string> scene;  // none: the program
  std::uint64_t main_track = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t rate_divisor = 1;
  // The picture taken before scaling to width x height (the canvas, or the scene's
  // own size) and the scale filter that does it.
  OutputScaling scaling;
  // The output shows the vertical canvas: its scene follows the vertical canvas's
  // current one.
  bool follows_vertical = false;
  // The scene only frames one source for this output: its sources join no mix, so
  // recording a source off air doesn't put its sound on air.
  bool source_alone = false;
  // The output's own bitrate, rate control, key frames, profile, preset and tune;
  // none: the engine's, as it started. Its size and rate are the ones above.
  std::optional<VideoEncoderSettings> video;
  // The output's own AAC bitrate in kbit/s; none: the engine's.
  std::optional<std::uint32_t> sound_kbps;
};

struct OutputTarget {
  enum class Kind { Stream, Record, Replay } kind = Kind::Record;
  std::string path;             // Record
  std::uint32_t seconds = 0;    // Replay
  std::uint32_t megabytes = 0;  // Replay
  PacketSink sink;              // Stream: every tag of the output, in order
};

class OutputHub;
struct ReplaySnapshot;
struct AudioThreads;
struct SoundPump;
struct MonitoringOutput;
class KeepAwake;

class MediaEngine {
 public:
  ~MediaEngine();
  MediaEngine(const MediaEngine&) = delete;
  MediaEngine& operator=(const MediaEngine&) = delete;

  // The whole scene document applied: sources matched, opened, reopened or closed,
  // scenes installed, the scene on air chosen. Answers one text per source left out.
  std::vector<std::string> apply_engine_graph(const json::Value& document);
  // The quick path after an edit that changed only scenes, items and colours, pictures
  // or texts; NeedsFullApply (nothing changed) for anything else.
  [[nodiscard]] SceneApplyResult apply_engine_scene(const json::Value& document);

  // The program as it would be composed now, at the canvas size.
  [[nodiscard]] EngineResult<RgbaImage> program_picture();
  // One source's current picture alone, scaled to the size; nothing without one.
  [[nodiscard]] std::optional<RgbaImage> source_picture(SourceId id, std::uint32_t width, std::uint32_t height);

  // Frame-fed sources the scene (or the item) shows off air are asked for a fresh
  // picture and given a quarter of a second to deliver it.
  void warm_scene(const std::string& scene);
  void warm_item(const std::string& scene, ItemId item);
  // The scene composed at one size and drawn over the whole of another (sides of 0 are 1).
  [[nodiscard]] EngineResult<RgbaImage> render_scene_picture(const std::string& scene, std::uint32_t compose_width,
                                                             std::uint32_t compose_height, std::uint32_t width,
                                                             std::uint32_t height);

  // Puts a scene on air, animated over `duration_ms` (a cut for 0 or the Cut kind).
  [[nodiscard]] std::expected<void, EngineError> start_transition(const std::string& scene, TransitionKind kind,
                                                                  std::uint64_t duration_ms);

  // Puts a scene on air behind a stinger video, cut at its switch point.
  // A media file's position, state code and length (state 255: no such media source).
  [[nodiscard]] MediaPosition media_position(SourceId id);
  // Play, pause, restart, stop or seek (argument: the position in ns) a media file.
  [[nodiscard]] std::expected<void, EngineError> media_control(SourceId id, MediaCommand command,
                                                               std::uint64_t argument);
  [[nodiscard]] std::expected<void, EngineError> start_stinger(const std::string& scene, const std::string& video_path,
                                                               std::uint64_t switch_ms);

  [[nodiscard]] EngineResult<OutputId> start_frame_tap(const OutputRequest& request, FrameConsumer consumer);
  // True when a tap with the id was removed.
  bool stop_frame_tap(OutputId id);

  // Streams, recordings and replay buffers: the output takes the picture through a
  // frame tap of its own and the mix's buses, and encodes on its own thread. A side
  // of 0 is the canvas's.
  [[nodiscard]] EngineResult<OutputId> start_output(const OutputTarget& target, const OutputRequest& request);
  // A copy of what a replay output keeps, for the caller to write (save_replay_file).
  [[nodiscard]] EngineResult<ReplaySnapshot> save_replay(OutputId id);
  // The recording goes on in a new file from the next key frame.
  [[nodiscard]] std::expected<void, EngineError> split_recording(OutputId id, const std::string& next_path);
  [[nodiscard]] std::expected<void, EngineError> add_chapter_mark(OutputId id, const std::string& title);

  // Pausing holds the output's media back; resuming goes on in the same files with the
  // paused time taken out of the timestamps.
  [[nodiscard]] std::expected<void, EngineError> pause_recording(OutputId id, bool pause);
  // Whether the encoder took the new bitrate (a constant-quality encoder has none).
  [[nodiscard]] EngineResult<bool> set_output_bitrate(OutputId id, std::uint32_t kbps);
  // Closes the output's recording file; a stream sharing its encoders goes on.
  [[nodiscard]] std::expected<void, EngineError> end_output_recording(OutputId id);
  // Lets go of the output's stream; its recording goes on (refused when none is left).
  [[nodiscard]] std::expected<void, EngineError> end_output_stream(OutputId id);
  // The output's encoded media also go to a new recording file.
  [[nodiscard]] std::expected<void, EngineError> share_recording_encoder(OutputId id, const std::string& path);
  // A recording takes a stream on: its packets go to the sink from the next key frame.
  [[nodiscard]] std::expected<void, EngineError> attach_stream(OutputId id, PacketSink sink);
  // The output shows that scene (none: the program) from the next frame.
  [[nodiscard]] std::expected<void, EngineError> set_output_scene(OutputId id, std::optional<std::string> scene);
  // A live stream's picture size and rate change: a new video encoder takes over.
  [[nodiscard]] std::expected<void, EngineError> change_stream_picture(OutputId id, std::uint32_t width,
                                                                       std::uint32_t height, std::uint32_t rate_divisor,
                                                                       const VideoEncoderSettings& video);
  // Why the output stopped encoding; never waits on the engine.
  [[nodiscard]] std::optional<std::string> output_failure_text(OutputId id);
  // The recording's bytes and flags as its thread last left them; none when the
  // output records no file or there is no such output. Never waits on the engine.
  [[nodiscard]] std::optional<RecordingProgress> recording_progress(OutputId id);
  // How long the output's pictures take to encode (smoothed); never waits on the engine.
  [[nodiscard]] std::optional<float> output_encode_ms(OutputId id);

  // Hands the output its last pictures, then ends its encoders and closes its file.
  // An id that runs no output is already stopped.
  [[nodiscard]] std::expected<void, EngineError> stop_output(OutputId id);

  // A view drawing into the window's surface (the window's size) at the picture size,
  // following the scene (none: the program) from its own thread.
  [[nodiscard]] EngineResult<ViewKey> start_preview(PreviewWindow window, std::uint32_t surface_width,
                                                    std::uint32_t surface_height, std::uint32_t picture_width,
                                                    std::uint32_t picture_height, std::optional<std::string> scene);
  // What the view draws over its picture; an unknown key drops it.
  void set_view_content(ViewKey key, PreviewOverlay overlay);
  void replace_view_state(ViewKey key, std::optional<std::string> scene);
  // The window's new size (sides of 0 are 1), taken at the view's next picture.
  void resize_view(ViewKey key, std::uint32_t width, std::uint32_t height);
  // Two independent reasons to stop drawing; the view draws while neither is set.
  void set_view_paused(ViewKey key, bool paused);
  void set_view_held(ViewKey key, bool held);
  void set_view_hidden(ViewKey key, bool hidden);
  // Draws the labels' texts and keeps them with the view (an empty list removes them);
  // an unknown key drops them.
  void set_view_labels(ViewKey key, std::vector<ViewLabel> labels, ViewLabelValues values);
  // The view draws the multiview from its next picture on (none: its own picture
  // again); the captions are drawn here. An unknown key drops it.
  void set_multiview(ViewKey key, std::optional<MultiviewPicture> picture);
  // How many pictures reached the view's window.
  [[nodiscard]] std::optional<std::uint64_t> view_frames_shown(ViewKey key);
  void stop_view_worker(ViewKey key);

  // Sound monitoring on the speakers with that id (empty: the system's default), which
  // replaces the monitoring running; off stops it. Missing speakers are waited for.
  [[nodiscard]] std::expected<void, EngineError> start_monitoring(bool on, const std::string& speakers);

  // The vertical canvas's scene (none: the vertical canvas is off).
  void set_vertical_scene(std::optional<std::string> scene);
  // Replaces one item's placement in place; false when the engine holds no such
  // scene or item (and for item id 0).
  [[nodiscard]] bool set_engine_item_transform(const std::string& scene, ItemId item, const GraphTransform& transform);
  // The source's state text ("running", "waiting", "failed: …"), or none for a name
  // the engine doesn't hold; never waits on a busy engine.
  [[nodiscard]] std::optional<std::string> item_status_by_name(const std::string& name);

  // Replaces (or adds) one scene's item list.
  void put_scene_items(const std::string& scene, std::vector<SceneItem> items);
  [[nodiscard]] std::optional<std::vector<SceneItem>> scene_items(const std::string& scene);
  enum class ItemReadiness : std::uint8_t { Ready, NotReady, NoSuchItem };
  // Whether the item's picture is there (found through nested scenes and groups); an
  // item showing a scene is ready.
  [[nodiscard]] ItemReadiness item_source_ready(const std::string& scene, ItemId item);
  // Never waits on a busy engine.
  [[nodiscard]] bool source_waiting_by_name(const std::string& name);
  [[nodiscard]] std::uint64_t opens_in_progress();
  // Never waits on a busy engine.
  [[nodiscard]] EngineResult<OutputStatus> output_status(OutputId id);
  // The feed a frame-fed source's pictures are published into.
  [[nodiscard]] std::shared_ptr<ExternalFeed> frame_feed_of(SourceId id);

  // The source's id and its picture size, when it has a picture yet.
  struct SourceEntryInfo {
    SourceId id = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> picture_size;
    friend bool operator==(const SourceEntryInfo&, const SourceEntryInfo&) = default;
  };
  [[nodiscard]] std::optional<SourceEntryInfo> source_entry_by_name(const std::string& name);
  // The size a group is drawn at, from the first shown item of any scene that shows it.
  [[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> group_size_by_name(const std::string& group);
  void remove_scene(const std::string& scene);
  // A source's last meter reading of one set (0 main, 1 main short, 2 vertical, 3
  // vertical short); silence when none was written in the last half second, none for
  // a source the engine has no meter of.
  [[nodiscard]] std::optional<LevelReadout> source_levels(SourceId id, std::size_t set);

  // A push-to-talk (`talk`) or push-to-mute key went down or up for the source; the
  // mix keeps its own hold time after a release. Nothing without sound.
  void press_push_key(SourceId id, bool talk, bool pressed);
  // The mix's meters read true peaks; the mix runs with shorter buffers. Nothing
  // without sound.
  void set_true_peak(bool on);
  void set_low_latency_audio(bool on);

  // The engine's source id for a document name, if it runs one.
  [[nodiscard]] std::optional<SourceId> source_id_by_name(const std::string& name);
  [[nodiscard]] std::optional<std::string> on_air_scene();
  // Every scene's name, groups left out.
  [[nodiscard]] std::vector<std::string> scene_names();
  // Every named source with its delivered count, picture size and waiting flag; never
  // waits on a busy engine.
  [[nodiscard]] std::vector<SourceListEntry> source_list();
  // Never waits on a busy engine: answers from the status board then.
  [[nodiscard]] StatusSnapshot status();
  // The captures on a canvas without a picture for longer than `grace_ns`, or
  // waiting for their device, by name.
  [[nodiscard]] std::vector<std::string> problem_sources(std::uint64_t grace_ns);

  // The sources' notices raised less than `max_age_ns` ago, by text then kind; never
  // waits on a busy engine.
  [[nodiscard]] std::vector<std::pair<std::string, std::uint8_t>> recent_source_notices(std::uint64_t max_age_ns);
  // The engine's own notices (a microphone that dropped out or came back); never waits.
  [[nodiscard]] std::vector<std::string> engine_notices();
  // The pending engine notices, oldest first, handed over once: the list is left empty.
  [[nodiscard]] std::vector<EngineNotice> take_engine_notices();
  // The sources reopened lately, with how many times (from the status board).
  [[nodiscard]] std::vector<std::pair<std::string, std::uint32_t>> status_name_values();
  // Why the output stopped encoding (none while it runs); never waits on a busy engine.
  [[nodiscard]] EngineResult<std::optional<std::string>> output_text_by_key(OutputId id);
  // Lost frames per second over the last minute, with their totals by cause.
  [[nodiscard]] FrameStatsMinute frame_stats_last_minute();
  [[nodiscard]] EngineStats engine_stats_snapshot();
  [[nodiscard]] const EngineParams& params() const { return params_; }

  // For the engine's own parts and tests: the shared state.
  [[nodiscard]] const std::shared_ptr<EngineShared>& shared() const { return shared_; }

 private:
  friend EngineResult<std::unique_ptr<MediaEngine>> start_engine(const EngineParams&, const VideoEncoderSettings&,
                                                                 const AudioEncoderSettings&, EngineServices);
  MediaEngine() = default;
  void shutdown_engine();
  struct OutputWork;
  [[nodiscard]] std::expected<void, EngineError> on_running_output(OutputId id, const OutputWork& how);
  void apply_keep_awake(std::optional<KeepAwakeMark> mark);
  void set_view_switch(ViewKey key, bool value, bool held_switch);
  ViewKey next_view_key();

  EngineParams params_;
  std::shared_ptr<EngineShared> shared_;
  std::thread engine_thread_;
  std::thread watchdog_thread_;
  std::unique_ptr<AudioThreads> audio_;
  std::unique_ptr<SoundPump> sound_pump_;
  std::mutex view_lock_;
  std::map<ViewKey, ViewWorker> view_workers_;
  std::atomic<ViewKey> next_view_key_{1};
  std::unique_ptr<KeepAwake> keep_awake_;  // the desktop's screensaver inhibit
  std::mutex monitor_lock_;
  std::unique_ptr<MonitoringOutput> monitor_;
  std::unique_ptr<OutputHub> outputs_;
};

[[nodiscard]] EngineResult<std::unique_ptr<MediaEngine>> start_engine(const EngineParams& params,
                                                                      const VideoEncoderSettings& video,
                                                                      const AudioEncoderSettings& sound,
                                                                      EngineServices services = {});

// A meter reading older than this shows silence.
inline constexpr std::uint64_t kLevelsFreshNs = 500'000'000;

// The shutdown's wait for the watchdog.
inline constexpr std::uint64_t kWatchdogShutdownDeadlineMs = 2000;

}  // namespace corvalith::ziroraraz
