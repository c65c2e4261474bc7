// Everything the built-in Studio owns while the program runs: the open scene
// collection, which collection and profile it came from, the settings, every
// output and the undo history. One record, kept by the window's thread and
// touched by nothing else; every window-thread task borrows it whole.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "golive/plan/encode_group.hpp"
#include "studio/document/stage.hpp"
#include "studio/lifecycle/captions_run.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/guest_link.hpp"
#include "studio/lifecycle/instant_replay.hpp"
#include "studio/lifecycle/open_projectors.hpp"
#include "studio/lifecycle/stream_request.hpp"
#include "studio/lifecycle/studio_output.hpp"
#include "studio/lifecycle/studio_views.hpp"
#include "studio/lifecycle/undo_history.hpp"
#include "studio/own_engine/ndi_output.hpp"
#include "studio/services/replay_save.hpp"
#include "studio/services/virtual_camera.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::studio {

// Raised when a group closes to make way for another, so the group's consumers that
// wake tell a switch from a plain stop.
struct GroupSwitchSignal {
  std::mutex lock;
  std::condition_variable changed;
  bool switching = false;
};

// One encode group the Studio runs for going live; dropping it stops its encode.
struct RunningGroup {
  StudioOutput output;  // feeds the group's hub
  golive::EncodeGroup spec;
  // What the output started with; its video bitrate is the group's current one.
  StreamRequest profile;
  // "main" only: the group runs below the Studio's own bitrate, at fitted_kbps.
  bool fitted = false;
  std::uint32_t fitted_kbps = 0;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Auto quality holds the group below 100 %; the last percentage it gave.
  bool reduced = false;
  std::uint8_t quality_pct = 100;
  std::shared_ptr<GroupSwitchSignal> switch_signal = std::make_shared<GroupSwitchSignal>();

  [[nodiscard]] bool vertical() const { return golive::vertical_group(spec); }
};

// One source recorded on its own, into a file of its own.
struct SourceRecording {
  StudioOutput output;
  std::string source;  // as the caller named it; one recording per name, by bytes
  // The engine scene made to frame the source; none when the source is a scene.
  std::optional<std::string> framing_scene;
  std::uint32_t width = 0;  // the picture recorded, for the names of its next files
  std::uint32_t height = 0;
};

// The items the preview marks as picked: one scene's, the primary item first.
struct PreviewSelection {
  std::string scene;
  std::vector<std::int64_t> items;
  friend bool operator==(const PreviewSelection&, const PreviewSelection&) = default;
};

struct StudioState {
  // The Studio is open exactly while this holds a stage.
  std::unique_ptr<Stage> stage;
  std::optional<std::string> collection_name;
  std::optional<std::filesystem::path> collection_path;
  std::optional<std::string> profile_name;
  std::optional<std::filesystem::path> profile_path;
  // Opened on a blank "Main" collection instead of the saved one: nothing is saved
  // over the collection's file while this holds.
  bool fresh_collection = false;
  std::string engine_label;
  std::optional<StudioSettings> settings;

  // Outputs; emptying a slot stops its output.
  std::optional<StudioOutput> stream_output;
  std::optional<StudioOutput> vertical_stream_output;
  std::optional<StudioOutput> lighter_stream_output;
  bool lighter_without_b_frames = false;  // the lighter stream was capped for a destination
  std::map<std::string, RunningGroup> encode_groups;
  std::optional<StudioOutput> recording;
  std::vector<SourceRecording> source_recordings;  // in the order they started
  std::optional<StudioOutput> replay_buffer;
  // The replay buffer's saves: the last file written and why the last one failed.
  std::shared_ptr<ReplaySaveStatus> replay_saves;
  std::optional<VirtualCameraHandle> virtual_camera;
  std::optional<std::string> camera_source;  // none: the camera shows the program
  std::optional<NdiOutput> ndi_output;
  std::vector<GuestLink> guest_links;  // in the order they were admitted
  std::optional<std::chrono::steady_clock::time_point> stream_started_at;
  // What the running main stream was started with; cleared by its stop.
  std::optional<StreamRequest> stream_profile;
  // The destinations' cap on the main stream; it outlives the stream's starts and stops.
  std::optional<StreamCap> stream_adjustments;
  // Auto quality: on while the streams are held below 100 %; the latest percentage.
  bool auto_quality_on = false;
  std::uint8_t auto_quality_pct = 100;

  // The picture views' pause as the page last asked; kept for the program's run,
  // never saved.
  bool preview_paused = false;
  // What the page picked in the preview, the scene whose item frames the views draw,
  // and whether they draw guides with the selection; kept for the program's run.
  std::optional<PreviewSelection> preview_selection;
  std::optional<std::string> frames_scene;
  bool selection_guides = false;

  // Live captions while they run; every stop moves to the next generation, so text
  // still on its way from a stopped recogniser is dropped.
  std::optional<CaptionsRun> captions;
  std::uint64_t captions_generation = 0;

  // A saved replay shown on air by the Studio's tick.
  InstantReplay instant_replay;

  UndoHistory history;
  std::uint64_t follow_generation = 0;

  // Last, so they close before the stage and its engine go.
  std::vector<OpenProjector> projectors;
  std::uint64_t projector_counter = 0;  // the last number given; it only grows
  // The native views over the page; after the projectors, so they close first.
  StudioViews views;
};

// A stream output reports itself active: the main, vertical or lighter stream, or
// an encode group.
[[nodiscard]] bool any_stream_active(const StudioState& state);
// The main outputs a user started: a stream or the recording.
[[nodiscard]] bool outputs_running(const StudioState& state);
// Something is sent or recorded that a switch of collection would cut: a stream, the
// recording or a source recording, a healthy replay buffer, the virtual camera or NDI.
[[nodiscard]] bool any_output_busy(const StudioState& state);

// Owns one output taken out of the state and stops it when run, returning once it has
// stopped; dropped without running, it lets the output go without waiting for it.
using StopAction = std::move_only_function<void()>;

// Every output taken out of the state as a stop action, in the order they are stopped
// at close, with the records of how the main stream started and the instant replay;
// the output flags are refreshed (to none) after.
[[nodiscard]] std::vector<StopAction> take_studio_outputs(StudioState& state);
// Drops the outputs that ended on their own.
void reap_finished_outputs(StudioState& state);

}  // namespace corvalith::studio
