// The Studio host: the one interface through which the engine, the local server
// and the obs-websocket server drive the built-in Studio, which lives on the
// window's thread. Its operations follow the order of host_operations.hpp.
// Every operation that can fail answers its value or one sentence for the user
// (no code: the engine's client gives the code, from the sentence's wording).
//
// An operation a host has not built answers kOperationNotHere instead: the
// defaults below do, so a host overrides what it has and no caller ever reads a
// made-up success.
//
//   auto host = co_await ...;                       // the engine's slot
//   auto status = co_await host->status();          // HostResult<StudioStatus>
//   if (!status) return describe_studio_error(std::move(status.error()));
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "golive/plan/encode_group.hpp"
#include "studio/host/clip_speech.hpp"
#include "studio/host/file_pick.hpp"
#include "studio/host/host_operations.hpp"
#include "studio/host/outputs/stream_output_info.hpp"
#include "studio/host/shelf_op.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/studio_command.hpp"
#include "studio/lifecycle/studio_status.hpp"
#include "studio/lifecycle/studio_views.hpp"
#include "studio/session/projectors.hpp"
#include "studio/settings/studio_settings.hpp"
#include "ziroraraz/engine/canvas_spec.hpp"

namespace corvalith::golive {
class MediaHub;
}

namespace corvalith::studio {

// What an operation the host has not built answers.
inline constexpr std::string_view kOperationNotHere = "That part of the Studio isn't here yet.";

template <class T>
using HostResult = std::expected<T, std::string>;
template <class T>
using HostTask = async::Task<HostResult<T>>;

// Where one native view sits under the web page, as the route read and checked
// it; none: the view is not shown.
using ViewPlacement = std::optional<PreviewRect>;

// The two flags of output_flags: bit 0 and bit 1 of the process-wide byte.
struct HostOutputFlags {
  bool recording = false;      // the recording or a source recording runs
  bool replay_buffer = false;  // a replay buffer without error
  friend bool operator==(const HostOutputFlags&, const HostOutputFlags&) = default;
};

// A stopped stream's delay still being sent: the first such tail's figures.
struct HostOutputStats {
  double seconds = 0;    // until its last packet is due
  double megabytes = 0;  // what it still holds / 1,000,000
  friend bool operator==(const HostOutputStats&, const HostOutputStats&) = default;
};

// One notice of the media engine, its three texts in the engine's order.
struct EngineNotice {
  std::string kind;
  std::string subject;
  std::string text;
  friend bool operator==(const EngineNotice&, const EngineNotice&) = default;
};

namespace detail {
void log_not_here(HostOp op);
}

// The answer of an operation that isn't built, as a task.
template <class T>
HostTask<T> not_here(HostOp op);

class StudioHost {
 public:
  virtual ~StudioHost();

  // 0
  [[nodiscard]] virtual std::string debug_form() const = 0;
  // 1 to 5: the Studio's lifecycle.
  virtual HostTask<StudioStatus> status() { return not_here<StudioStatus>(HostOp::Status); }
  virtual HostTask<StudioStatus> ensure_open() { return not_here<StudioStatus>(HostOp::EnsureOpen); }
  virtual HostTask<StudioStatus> open(bool /*restore*/) { return not_here<StudioStatus>(HostOp::Open); }
  virtual HostTask<StudioStatus> switch_collection() { return not_here<StudioStatus>(HostOp::SwitchCollection); }
  virtual HostTask<StudioStatus> close() { return not_here<StudioStatus>(HostOp::Close); }
  // 6, 7
  virtual HostTask<json::Value> kinds() { return not_here<json::Value>(HostOp::Kinds); }
  virtual HostTask<json::Value> kind_options(std::string /*kind*/) {
    return not_here<json::Value>(HostOp::KindOptions);
  }
  // 8 to 14: the native views.
  virtual HostTask<void> attach_preview_view(ViewPlacement /*at*/) { return not_here<void>(HostOp::AttachPreviewView); }
  virtual HostTask<void> set_preview_paused(bool /*paused*/) { return not_here<void>(HostOp::SetPreviewPaused); }
  virtual HostTask<bool> preview_paused() { return not_here<bool>(HostOp::PreviewPaused); }
  virtual HostTask<void> attach_program_view(ViewPlacement /*at*/) { return not_here<void>(HostOp::AttachProgramView); }
  virtual HostTask<void> attach_vertical_view(ViewPlacement /*at*/) {
    return not_here<void>(HostOp::AttachVerticalView);
  }
  virtual HostTask<void> place_views(ViewPlacement /*preview*/, ViewPlacement /*program*/, ViewPlacement /*vertical*/) {
    return not_here<void>(HostOp::PlaceViews);
  }
  virtual HostTask<void> set_preview_cursor(std::string /*cursor*/) { return not_here<void>(HostOp::SetPreviewCursor); }
  // 15, 16
  virtual HostTask<json::Value> kind_defaults(std::string /*kind*/) {
    return not_here<json::Value>(HostOp::KindDefaults);
  }
  virtual HostTask<json::Value> run_command(StudioCommand /*command*/) {
    return not_here<json::Value>(HostOp::RunCommand);
  }
  // 17 to 20: answered at once. Levels: none while the media engine doesn't run
  // (and from a host without meters).
  [[nodiscard]] virtual std::optional<json::Value> meter_levels(const std::vector<std::string>& /*sources*/,
                                                                bool /*reading*/) {
    detail::log_not_here(HostOp::MeterLevels);
    return std::nullopt;
  }
  [[nodiscard]] virtual std::optional<json::Value> meter_levels_alt(const std::vector<std::string>& /*sources*/,
                                                                    bool /*reading*/) {
    detail::log_not_here(HostOp::MeterLevelsAlt);
    return std::nullopt;
  }
  virtual void capture_hotkey(bool /*waiting*/) { detail::log_not_here(HostOp::CaptureHotkey); }
  [[nodiscard]] virtual HostOutputFlags output_flags() const = 0;
  // 21 to 24
  virtual HostTask<StudioSettings> settings() { return not_here<StudioSettings>(HostOp::Settings); }
  virtual HostTask<json::Value> apply_settings(StudioSettings /*settings*/) {
    return not_here<json::Value>(HostOp::ApplySettings);
  }
  virtual HostTask<json::Value> stats() { return not_here<json::Value>(HostOp::Stats); }
  virtual HostTask<json::Value> obsws_state() { return not_here<json::Value>(HostOp::ObswsState); }
  // 25 to 32: recording, notices, replay buffer.
  virtual HostTask<json::Value> set_recording(bool /*on*/) { return not_here<json::Value>(HostOp::SetRecording); }
  virtual HostTask<json::Value> recording_status() { return not_here<json::Value>(HostOp::RecordingStatus); }
  virtual HostTask<json::Value> take_source_notices() { return not_here<json::Value>(HostOp::TakeSourceNotices); }
  virtual HostTask<std::vector<EngineNotice>> take_engine_notices() {
    return not_here<std::vector<EngineNotice>>(HostOp::TakeEngineNotices);
  }
  virtual HostTask<json::Value> set_recording_paused(bool /*paused*/) {
    return not_here<json::Value>(HostOp::SetRecordingPaused);
  }
  virtual HostTask<json::Value> set_replay_buffer(bool /*on*/) {
    return not_here<json::Value>(HostOp::SetReplayBuffer);
  }
  virtual HostTask<json::Value> save_replay_buffer() { return not_here<json::Value>(HostOp::SaveReplayBuffer); }
  virtual HostTask<json::Value> record_source(std::string /*source*/, bool /*on*/) {
    return not_here<json::Value>(HostOp::RecordSource);
  }
  // 33 to 35: guests.
  virtual HostTask<json::Value> answer_guest_offer(std::string /*guest*/, std::string /*offer*/) {
    return not_here<json::Value>(HostOp::AnswerGuestOffer);
  }
  virtual HostTask<json::Value> guests() { return not_here<json::Value>(HostOp::Guests); }
  virtual HostTask<json::Value> remove_guest(std::string /*guest*/) {
    return not_here<json::Value>(HostOp::RemoveGuest);
  }
  // 36 to 41
  virtual HostTask<json::Value> set_virtual_camera(bool /*on*/, std::optional<std::string> /*source*/) {
    return not_here<json::Value>(HostOp::SetVirtualCamera);
  }
  virtual HostTask<json::Value> virtual_camera_setup() { return not_here<json::Value>(HostOp::VirtualCameraSetup); }
  virtual HostTask<json::Value> setup_virtual_camera(bool /*every_app*/) {
    return not_here<json::Value>(HostOp::SetupVirtualCamera);
  }
  virtual HostTask<json::Value> set_ndi_output(bool /*on*/, std::string /*name*/) {
    return not_here<json::Value>(HostOp::SetNdiOutput);
  }
  virtual HostTask<json::Value> split_recording_file() { return not_here<json::Value>(HostOp::SplitRecordingFile); }
  // Frames of width x height RGBA; per frame, where across the width (0 to 1) the
  // subject is, or none.
  virtual HostTask<std::vector<std::optional<float>>> clip_reframe_assist(
      std::vector<std::vector<std::uint8_t>> /*frames*/, std::uint32_t /*width*/, std::uint32_t /*height*/) {
    return not_here<std::vector<std::optional<float>>>(HostOp::ClipReframeAssist);
  }
  // 42 to 48
  // The platforms' demands on the main stream (none: no demand).
  virtual HostTask<void> apply_stream_cap(std::optional<StreamCap> /*cap*/) {
    return not_here<void>(HostOp::ApplyStreamCap);
  }
  virtual HostTask<void> set_stream_bitrate(std::uint8_t /*percent*/) {
    return not_here<void>(HostOp::SetStreamBitrate);
  }
  virtual HostTask<json::Value> add_chapter(std::string /*title*/) { return not_here<json::Value>(HostOp::AddChapter); }
  virtual HostTask<json::Value> remux(std::string /*path*/) { return not_here<json::Value>(HostOp::Remux); }
  virtual HostTask<json::Value> search_missing_files(std::string /*folder*/) {
    return not_here<json::Value>(HostOp::SearchMissingFiles);
  }
  virtual HostTask<json::Value> encoder_options(std::string /*encoder*/, json::Value /*values*/) {
    return not_here<json::Value>(HostOp::EncoderOptions);
  }
  virtual HostTask<json::Value> monitoring_devices() { return not_here<json::Value>(HostOp::MonitoringDevices); }
  // 49 to 57: the streams.
  virtual HostTask<json::Value> start_stream(std::string /*server*/, std::string /*key*/,
                                             std::vector<ziroraraz::ExtraQuality> /*qualities*/) {
    return not_here<json::Value>(HostOp::StartStream);
  }
  virtual HostTask<json::Value> stop_stream() { return not_here<json::Value>(HostOp::StopStream); }
  [[nodiscard]] virtual std::optional<HostOutputStats> output_stats() const = 0;
  virtual async::Task<void> stop_output_workers() = 0;
  virtual HostTask<json::Value> start_vertical_stream(std::string /*server*/, std::string /*key*/) {
    return not_here<json::Value>(HostOp::StartVerticalStream);
  }
  virtual HostTask<json::Value> stop_vertical_stream() { return not_here<json::Value>(HostOp::StopVerticalStream); }
  virtual HostTask<json::Value> start_light_stream(std::string /*server*/, std::string /*key*/) {
    return not_here<json::Value>(HostOp::StartLightStream);
  }
  virtual HostTask<json::Value> stop_light_stream() { return not_here<json::Value>(HostOp::StopLightStream); }
  [[nodiscard]] virtual bool is_available() const { return true; }
  // 58 to 68: encode groups and direct outputs.
  // true: the group runs; false: it is vertical and the vertical canvas is off.
  virtual HostTask<json::Value> open_encode_group(golive::EncodeGroup /*group*/,
                                                  std::shared_ptr<golive::MediaHub> /*hub*/) {
    return not_here<json::Value>(HostOp::OpenEncodeGroup);
  }
  virtual HostTask<json::Value> close_encode_group(std::string /*name*/) {
    return not_here<json::Value>(HostOp::CloseEncodeGroup);
  }
  virtual HostTask<json::Value> close_switch_encode_group(std::string /*name*/) {
    return not_here<json::Value>(HostOp::CloseSwitchEncodeGroup);
  }
  // true, or false when no group of the name runs.
  virtual HostTask<json::Value> set_group_bitrate(std::string /*name*/, std::uint8_t /*percent*/) {
    return not_here<json::Value>(HostOp::SetGroupBitrate);
  }
  // Every stream output's status by its name; none when the Studio runs none.
  virtual HostTask<std::optional<json::Value>> outputs_status() {
    return not_here<std::optional<json::Value>>(HostOp::OutputsStatus);
  }
  // None when the Studio can't tell: the budget then goes on without it.
  virtual HostTask<std::optional<StreamOutputInfo>> stream_output_info() {
    return not_here<std::optional<StreamOutputInfo>>(HostOp::StreamOutputInfo);
  }
  // None when no group of the name runs.
  virtual HostTask<std::optional<golive::EncodeGroupInfo>> encode_group_info(std::string /*name*/) {
    return not_here<std::optional<golive::EncodeGroupInfo>>(HostOp::EncodeGroupInfo);
  }
  virtual HostTask<json::Value> group_status() { return not_here<json::Value>(HostOp::GroupStatus); }
  // The destination's name, its server address, its key; the flag asks for the lighter stream.
  virtual HostTask<json::Value> open_direct_output(std::string /*name*/, std::string /*url*/, std::string /*key*/,
                                                   bool /*simulcast*/) {
    return not_here<json::Value>(HostOp::OpenDirectOutput);
  }
  virtual HostTask<json::Value> close_direct_output(std::string /*name*/) {
    return not_here<json::Value>(HostOp::CloseDirectOutput);
  }
  virtual HostTask<json::Value> direct_output_status(std::string /*name*/) {
    return not_here<json::Value>(HostOp::DirectOutputStatus);
  }
  // 69 to 74: other programs' scene collections.
  virtual HostTask<json::Value> obs_collections() { return not_here<json::Value>(HostOp::ObsCollections); }
  virtual HostTask<json::Value> preview_obs_collection(std::string /*name*/) {
    return not_here<json::Value>(HostOp::PreviewObsCollection);
  }
  virtual HostTask<json::Value> import_obs_collection(std::string /*name*/) {
    return not_here<json::Value>(HostOp::ImportObsCollection);
  }
  virtual HostTask<json::Value> streamlabs_collections() {
    return not_here<json::Value>(HostOp::StreamlabsCollections);
  }
  virtual HostTask<json::Value> preview_streamlabs_collection(std::string /*name*/) {
    return not_here<json::Value>(HostOp::PreviewStreamlabsCollection);
  }
  virtual HostTask<json::Value> import_streamlabs_collection(std::string /*name*/) {
    return not_here<json::Value>(HostOp::ImportStreamlabsCollection);
  }
  // 75 to 92: desktop tools and information.
  // Waits for the user as long as the dialog stays open: the chosen path (a list for
  // "files"), null when the dialog is closed without a choice.
  virtual HostTask<json::Value> pick_file(FilePick /*request*/) { return not_here<json::Value>(HostOp::PickFile); }
  virtual HostTask<json::Value> read_log(std::uint32_t /*lines*/) { return not_here<json::Value>(HostOp::ReadLog); }
  virtual HostTask<json::Value> health_snapshot() { return not_here<json::Value>(HostOp::HealthSnapshot); }
  virtual HostTask<void> show_log() { return not_here<void>(HostOp::ShowLog); }
  virtual HostTask<void> open_web_window(std::string /*title*/, std::string /*url*/) {
    return not_here<void>(HostOp::OpenWebWindow);
  }
  // settings none: the Studio's current ones.
  virtual HostTask<json::Value> encode_budget(std::optional<json::Value> /*settings*/, bool /*enhanced*/,
                                              bool /*light*/) {
    return not_here<json::Value>(HostOp::EncodeBudget);
  }
  virtual HostTask<json::Value> cpu_usage() { return not_here<json::Value>(HostOp::CpuUsage); }
  virtual HostTask<json::Value> screen_access() { return not_here<json::Value>(HostOp::ScreenAccess); }
  virtual HostTask<json::Value> fix_screen_access() { return not_here<json::Value>(HostOp::FixScreenAccess); }
  virtual HostTask<json::Value> captions(json::Value /*request*/) { return not_here<json::Value>(HostOp::Captions); }
  virtual HostTask<json::Value> set_vertical_follow(json::Value /*follow*/) {
    return not_here<json::Value>(HostOp::SetVerticalFollow);
  }
  // Samples: mono, 16,000 a second.
  virtual HostTask<std::vector<SpeechSegment>> transcribe_clip(std::vector<float> /*samples*/,
                                                               TranscribeRequest /*request*/) {
    return not_here<std::vector<SpeechSegment>>(HostOp::TranscribeClip);
  }
  virtual HostTask<json::Value> running_apps(bool /*windows*/) { return not_here<json::Value>(HostOp::RunningApps); }
  virtual HostTask<void> restart_program() { return not_here<void>(HostOp::RestartProgram); }
  virtual HostTask<json::Value> open_projector(ProjectorReq /*request*/) {
    return not_here<json::Value>(HostOp::OpenProjector);
  }
  virtual HostTask<json::Value> close_projectors() { return not_here<json::Value>(HostOp::CloseProjectors); }
  virtual HostTask<json::Value> screens() { return not_here<json::Value>(HostOp::Screens); }
  // kind: "collections" or "profiles". The answers are those of the library
  // files' operations; a switch also brings the open Studio to the new entry.
  virtual HostTask<json::Value> library_request(std::string /*kind*/, ShelfOp /*request*/) {
    return not_here<json::Value>(HostOp::LibraryRequest);
  }
};

template <class T>
HostTask<T> not_here(HostOp op) {
  detail::log_not_here(op);
  co_return std::unexpected(std::string(kOperationNotHere));
}

}  // namespace corvalith::studio
