// The engine's state behind its one lock: sources by id, scenes by name, the scene
// on air with a running transition or stinger, the frame taps and outputs, and the
// frame's counters. The frame, the watchdog and every engine operation take the
// lock, work, and release it before any wait.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ziroraraz/engine/canvas_spec.hpp"
#include "ziroraraz/engine/engine_small_rules.hpp"
#include "ziroraraz/engine/frame/frame_pacing.hpp"
#include "ziroraraz/engine/frame/video_delay.hpp"
#include "ziroraraz/engine/frame/view_labels.hpp"
#include "ziroraraz/engine/frame/view_multiview.hpp"
#include "ziroraraz/engine/outputs/delay_conversion.hpp"
#include "ziroraraz/engine/outputs/output_record.hpp"
#include "ziroraraz/engine/scene_item.hpp"
#include "ziroraraz/engine/sound/audio_lists.hpp"
#include "ziroraraz/engine/sources/camera_watch.hpp"
#include "ziroraraz/engine/sources/worker_counter.hpp"
#include "ziroraraz/engine/status/engine_notices.hpp"
#include "ziroraraz/engine_params.hpp"
#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/preview/preview.hpp"
#include "ziroraraz/gpu/transition.hpp"
#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/ids.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::ziroraraz {

struct SourceEntry {
  SourceKind kind = SourceKind::Color;
  std::optional<SourceSpec> spec;        // kept for the device kinds, which the watchdog reopens
  std::shared_ptr<PictureFeed> feed;     // none: the source gets no pictures from a feed
  std::optional<SourcePicture> pending;  // waiting for the next upload
  bool faulted = false;
  bool on_card = false;  // a texture of the source is on the card
  std::uint32_t picture_width = 0;
  std::uint32_t picture_height = 0;
  std::uint64_t uploads = 0;
  std::optional<std::string> status_text;  // what the Studio shows while it waits
  std::optional<std::string> error_text;   // why the last open failed

  // The watchdog's record.
  bool is_device = false;
  std::optional<CameraWatch> camera_watch;      // cameras only
  std::shared_ptr<WorkerCounter> live_workers;  // made with its first reopen job
  std::uint64_t last_progress_at = 0;
  std::uint64_t next_retry_at = 0;
  std::uint64_t healthy_since = 0;
  std::uint32_t reopen_tries = 0;
  std::uint64_t last_frame_count = 0;
  bool has_sent_frames = false;
  bool may_wait_for_signal = false;  // a device that may rightly wait for a signal
  bool waiting_for_signal = false;
  bool permission_denied = false;  // the system refused access: left alone
  bool permission_back = false;    // the access came back: reopened
  bool reopen_in_flight = false;   // an open or reopen job holds the source's slot
  std::uint64_t reopen_ticket = 0;
  std::uint64_t reopen_started_at = 0;
  bool mic_notice_pending = false;  // the disconnect notice went out; no reopen worked since
  std::uint64_t mic_out_since = 0;

  std::optional<SourceTrouble> trouble;  // the last trouble, for the notices

  // A delay filter's pictures, and the delay the sound pump was last told (none: no delay).
  std::optional<DelayLine> delay_line;
  DelayOverride delay_override;
  std::optional<std::uint32_t> sound_delay_ms;
};

// A source that left the graph a moment ago, kept open for a graph that brings an
// equal spec back; the watchdog drops it after 8 s.
struct ParkedSource {
  std::shared_ptr<PictureFeed> feed;
  SourceSpec spec;
  std::uint64_t parked_at = 0;
};

// A source that had reopen workers: its spec and their count, kept while the source
// is in the graph, and after it left while its workers still run.
struct ReopenWorkerRecord {
  SourceSpec spec;
  std::shared_ptr<WorkerCounter> workers;
};

struct FailedSource {
  SourceSpec spec;
  SourceId id = 0;
  std::string message;
};

struct GraphSignature {
  std::vector<std::string> scene_names;
  std::vector<std::string> group_names;
  std::vector<std::string> everywhere_main;
  std::vector<std::string> everywhere_vertical;
  std::optional<std::string> top_layer_scene;
  std::optional<std::string> program_scene;
  friend bool operator==(const GraphSignature&, const GraphSignature&) = default;
};

struct RunningTransition {
  std::string from;  // the scene being left
  TransitionKind kind;
  std::uint64_t start_ns = 0;
  std::uint64_t duration_ns = 0;
};

// A stinger video playing over a scene change: the scene before the cut shows until
// the switch, the video on top from its start to its end (engine clock, ns).
struct RunningStinger {
  std::optional<std::string> from;
  std::uint64_t start_ns = 0;
  std::uint64_t switch_ns = 0;
  std::uint64_t end_ns = 0;
};

// A frame tap's consumer: called on the frame thread, under the engine lock, with
// each picture of the tap and its frame time. It must not call back into the engine.
using FrameConsumer = std::function<void(const Nv12Frame& picture, std::uint64_t frame_time_ns)>;

struct FrameTap {
  OutputId id = 0;
  CanvasSpec spec;
  // A tap of its own (not an output's): the picture it is stretched from.
  OutputScaling scaling;
  FrameConsumer consumer;
  // An output's: how long its encoder takes to take a picture in, in ms.
  std::function<float()> encoder_ms;
};

struct SourceListEntry {
  std::string name;
  std::uint64_t sent = 0;  // pictures the source has delivered
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool waiting = false;
  friend bool operator==(const SourceListEntry&, const SourceListEntry&) = default;
};

// One output's state for the status polls.
struct OutputStatus {
  OutputKind kind = OutputKind::Record;
  bool records_file = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::string> scene;
  std::uint64_t pictures_encoded = 0;
  std::uint64_t pictures_left_out = 0;
  std::optional<std::string> failure;
};

// A capture a canvas draws now that has no picture on the card yet.
struct PendingCapture {
  std::string name;
  bool is_screen_or_window = false;  // else a camera
  std::uint64_t last_progress_at = 0;
};

// The engine's statistics block: the frame's counters and its losses by cause.
struct EngineStats {
  std::uint64_t frame_counter = 0;
  std::uint64_t frames_missed_total = 0;
  std::uint64_t render_missed_total = 0;
  std::uint64_t held_missed_total = 0;
  std::uint64_t gpu_missed_total = 0;
  std::uint64_t faults_total = 0;
  std::uint64_t reopen_successes = 0;
  float last_frame_ms = 0;
  float max_frame_ms = 0;
  float encode_ms_avg = 0;                 // the frame's time handing pictures to the outputs
  float encoder_ms = 0;                    // the slowest output encoder's time per picture
  std::uint64_t encode_skipped_total = 0;  // pictures the outputs left out
  std::uint8_t load_level = 0;
  friend bool operator==(const EngineStats&, const EngineStats&) = default;
};

// What the user interface polls without waiting on the engine: rebuilt by every
// frame and every change of the outputs.
struct StatusSnapshot {
  std::vector<SourceListEntry> source_list;
  std::uint64_t frame_counter = 0;
  std::uint64_t frames_missed_total = 0;
  std::uint64_t faults_total = 0;
  float last_frame_ms = 0;
  float max_frame_ms = 0;
  std::vector<std::pair<std::string, std::string>> source_states;  // name, state text
  std::vector<std::string> waiting_sources;                        // device sources waiting
  std::map<OutputId, OutputStatus> outputs;                        // without the counters
  std::vector<SourceNotice> source_notices;
  std::vector<std::string> engine_notices;
  std::vector<std::pair<std::string, std::uint32_t>> name_values;  // sources reopened lately, with their counts
  EngineStats stats;
  MissHistory miss_history;
};

// One view of the Studio's: what it draws over the picture, the scene it follows
// (none: the program) and the size it draws at, its two switches and its labels.
struct ViewState {
  PreviewOverlay overlay;
  std::optional<std::string> scene;
  std::uint32_t picture_width = 0;
  std::uint32_t picture_height = 0;
  bool paused = false;
  bool held = false;
  std::optional<ViewLabels> labels;
  std::optional<ViewMultiview> multiview;  // drawn in place of the picture it follows
};

struct EngineState {
  EngineParams params;
  CanvasRate canvas;
  VideoEncoderSettings video_settings;
  AudioEncoderSettings sound_settings;

  std::map<SourceId, SourceEntry> sources;
  std::map<std::string, std::pair<SourceId, SourceSpec>> source_ids_by_name;
  std::map<std::string, FailedSource> failed_sources;
  std::vector<ParkedSource> parked_sources;

  std::map<std::string, std::vector<SceneItem>> scenes;
  std::optional<std::string> on_air_scene;
  std::optional<std::string> top_layer_scene;
  std::vector<std::string> group_names;
  std::vector<std::string> held_scene_names;
  std::optional<RunningTransition> transition;
  std::optional<RunningStinger> stinger;
  std::optional<GraphSignature> graph_signature;
  std::optional<std::uint64_t> last_graph_apply;
  std::set<SourceId> everywhere_main_ids;
  std::set<SourceId> everywhere_vertical_ids;
  std::optional<std::string> vertical_scene;
  std::map<std::string, std::uint64_t> scene_shown_at;

  std::map<SourceId, ReopenWorkerRecord> reopen_registry;
  std::vector<ReopenWorkerRecord> orphan_reopen_workers;
  std::vector<ReopenRecord> recent_reopens;
  std::uint64_t reopen_successes = 0;

  std::vector<FrameTap> frame_taps;
  std::map<ViewKey, ViewState> views;
  std::map<OutputId, OutputRecord> outputs;
  AudioLists audio_lists;  // as last sent to the mixer
  std::map<SourceId, SourceMeterRef> source_meters;
  KeepAwakeMark keep_awake;
  std::uint64_t next_id = 1;

  // The frame's counters.
  std::uint64_t frames_missed_total = 0;
  std::uint64_t faults_total = 0;
  std::uint64_t frame_counter = 0;
  float last_frame_ms = 0;
  float max_frame_ms = 0;
  std::uint64_t frames_skipped_total = 0;  // canvases not drawn because the frame came late
  FramePacing pacing;

  std::vector<EngineNotice> engine_notices;
  std::optional<DelayConversion> delay_converter;  // started by the first delayed picture
};

// The sources the scene shows, through nested scenes and groups (at most 8 deep).
[[nodiscard]] std::set<SourceId> scene_source_ids(const EngineState& state, const std::string& scene);
// The sources drawing the scene needs: those it shows and the pictures its masks and
// cut-outs read.
[[nodiscard]] std::set<SourceId> scene_needed_sources(const EngineState& state, const std::string& scene);
// The sources the main canvas and the frame taps draw now.
[[nodiscard]] std::set<SourceId> shown_sources(const EngineState& state);
// The same, with the longest video delay each drawn source asks (delays of 0 ask nothing).
[[nodiscard]] std::set<SourceId> shown_sources(const EngineState& state, DelayAsks& delays);
// The audience a canvas for `audience` is drawn for: its own side while what it shows
// (its own scene, else the program with the scenes a transition or stinger leaves and
// the top layer), nested scenes included, holds a visible item only the other side
// sees; else 0, so the stream and the recording share one picture.
[[nodiscard]] std::uint8_t canvas_audience(const EngineState& state, const std::optional<std::string>& scene,
                                           std::uint8_t audience);
// Whether the scene, from `depth` on, holds a visible item only the side other than
// `audience` sees, through nested scenes that show nothing on `audience`: drawn for
// `audience`, such a scene gives nothing when none of its items remains.
[[nodiscard]] bool scene_has_items_elsewhere(const EngineState& state, const std::string& scene, std::uint32_t depth,
                                             std::uint8_t audience);
// "running", "waiting", "failed: …" and so on, for the status lists.
[[nodiscard]] std::string source_state_text(const SourceEntry& entry);
[[nodiscard]] std::vector<SourceListEntry> collect_source_list(const EngineState& state);
[[nodiscard]] StatusSnapshot status_snapshot(const EngineState& state);
[[nodiscard]] EngineStats engine_stats_of(const EngineState& state);
// The item with the id in the scene, else in the nested scenes and groups its items
// show (8 levels at most).
[[nodiscard]] const SceneItem* find_item_path(const EngineState& state, const std::string& scene, ItemId id);
// Whether a device source is waiting for its device (or reopening).
[[nodiscard]] bool source_is_waiting(const SourceEntry& entry);
[[nodiscard]] OutputStatus output_status_of(const OutputRecord& output);
// Screens, windows and cameras that a canvas draws now but that have no picture yet,
// in name order; those being reopened are left out until the reopen ends.
// `needed`: the sources the canvases draw now, as shown_sources gives them.
[[nodiscard]] std::vector<PendingCapture> sources_without_picture(const EngineState& state,
                                                                  const std::set<SourceId>& needed);
// The captures a canvas draws whose picture is missing for longer than `grace_ns`
// at `now`, and those waiting for their device, once each in name order.
[[nodiscard]] std::vector<std::string> picture_problem_sources(const EngineState& state, std::uint64_t now,
                                                               std::uint64_t grace_ns);
// Whether any output keeps the system awake now; the new mark when that changed.
[[nodiscard]] std::optional<KeepAwakeMark> update_keep_awake_mark(EngineState& state);

}  // namespace corvalith::ziroraraz
