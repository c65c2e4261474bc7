// The Studio host's operations in their fixed order: position, name and how each
// runs. Position 0 is the host's debug form. Callers that report or route by
// operation (logs, the obs-websocket server, the program's API) name an
// operation by this table, so its order and names are an interface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvalith::studio {

// The kind is a label that the table carries: the lookups below hand it out and don't act on it,
// so an operation that moves to another thread needs its row changed along with its code.
// Operations with similar names can differ, as virtual_camera_setup is Async while
// setup_virtual_camera is a WindowCall. Sync has the value 0, so it is also what a
// value-initialized entry reads as.
enum class HostOpKind : std::uint8_t {
  Sync,        // answers at once on the caller's thread, never the window's
  Async,       // awaited; its own description says whether it reaches the window
  WindowCall,  // awaited; its Studio work runs on the window's thread
};

// No enumerator sets its value, so each one equals its position: Debug is 0, Open is 3 and
// LibraryRequest is 92. host_operation uses that value as the index into kHostOperations, so both
// lists must keep the same order. An operation inserted in the middle moves the number of every
// one after it and needs its row at the same place in the table, while one added at the end leaves
// the earlier numbers alone. The byte underneath has room for values up to 255.
enum class HostOp : std::uint8_t {
  Debug, Status, EnsureOpen, Open, SwitchCollection, Close, Kinds, KindOptions, AttachPreviewView,
  SetPreviewPaused, PreviewPaused, AttachProgramView, AttachVerticalView, PlaceViews, SetPreviewCursor,
  KindDefaults, RunCommand, MeterLevels, MeterLevelsAlt, CaptureHotkey, OutputFlags, Settings, ApplySettings,
  Stats, ObswsState, SetRecording, RecordingStatus, TakeSourceNotices, TakeEngineNotices, SetRecordingPaused,
  SetReplayBuffer, SaveReplayBuffer, RecordSource, AnswerGuestOffer, Guests, RemoveGuest, SetVirtualCamera,
  VirtualCameraSetup, SetupVirtualCamera, SetNdiOutput, SplitRecordingFile, ClipReframeAssist, ApplyStreamCap,
  SetStreamBitrate, AddChapter, Remux, SearchMissingFiles, EncoderOptions, MonitoringDevices, StartStream,
  StopStream, OutputStats, StopOutputWorkers, StartVerticalStream, StopVerticalStream, StartLightStream,
  StopLightStream, IsAvailable, OpenEncodeGroup, CloseEncodeGroup, CloseSwitchEncodeGroup, SetGroupBitrate,
  OutputsStatus, StreamOutputInfo, EncodeGroupInfo, GroupStatus, OpenDirectOutput, CloseDirectOutput,
  DirectOutputStatus, ObsCollections, PreviewObsCollection, ImportObsCollection, StreamlabsCollections,
  PreviewStreamlabsCollection, ImportStreamlabsCollection, PickFile, ReadLog, HealthSnapshot, ShowLog,
  OpenWebWindow, EncodeBudget, CpuUsage, ScreenAccess, FixScreenAccess, Captions, SetVerticalFollow,
  TranscribeClip, RunningApps, RestartProgram, OpenProjector, CloseProjectors, Screens, LibraryRequest,
};

// Written by hand, not derived from the enum: the last operation is 92 and counting starts at 0,
// so the size is 92 + 1 = 93. Change it together with the enum and the table. With a count too
// small for the rows, the table doesn't compile. With a count too large it does compile, and the
// entries left over are value-initialized: Debug, an empty name and Sync.
inline constexpr std::size_t kHostOpCount = 93;  // the debug form and 92 operations

// The op repeats the row's own position, which lets a search by name answer with the operation
// without counting rows. The name is a view of a string literal, which lives as long as the
// program, so a caller may keep it without copying. A name built at run time wouldn't have that
// lifetime and doesn't belong here.
struct HostOpEntry {
  HostOp op;
  std::string_view name;
  HostOpKind kind;
};

namespace detail {
using K = HostOpKind;
using O = HostOp;
}  // namespace detail

// The table is read in two ways: host_operation goes by position and host_operation_named by the
// name in the row. They agree only while each row stands at its own operation's value. If the open
// and close rows changed places, host_operation(HostOp::Open) would take index 3 and answer with
// the close row, while looking up "open" would still give HostOp::Open. Names must also stay
// unique, because the search returns the first match and a second row of that name could never be
// found. The outer braces are the std::array's, the inner ones its elements'.
inline constexpr std::array<HostOpEntry, kHostOpCount> kHostOperations{{
    {detail::O::Debug, "debug", detail::K::Sync},
    {detail::O::Status, "status", detail::K::WindowCall},
    {detail::O::EnsureOpen, "ensure_open", detail::K::Async},
    {detail::O::Open, "open", detail::K::WindowCall},
    {detail::O::SwitchCollection, "switch_collection", detail::K::WindowCall},
    {detail::O::Close, "close", detail::K::WindowCall},
    {detail::O::Kinds, "kinds", detail::K::Async},
    {detail::O::KindOptions, "kind_options", detail::K::Async},
    {detail::O::AttachPreviewView, "attach_preview_view", detail::K::WindowCall},
    {detail::O::SetPreviewPaused, "set_preview_paused", detail::K::WindowCall},
    {detail::O::PreviewPaused, "preview_paused", detail::K::WindowCall},
    {detail::O::AttachProgramView, "attach_program_view", detail::K::WindowCall},
    {detail::O::AttachVerticalView, "attach_vertical_view", detail::K::WindowCall},
    {detail::O::PlaceViews, "place_views", detail::K::WindowCall},
    {detail::O::SetPreviewCursor, "set_preview_cursor", detail::K::WindowCall},
    {detail::O::KindDefaults, "kind_defaults", detail::K::Async},
    {detail::O::RunCommand, "run_command", detail::K::Async},
    {detail::O::MeterLevels, "meter_levels", detail::K::Sync},
    {detail::O::MeterLevelsAlt, "meter_levels_alt", detail::K::Sync},
    {detail::O::CaptureHotkey, "capture_hotkey", detail::K::Sync},
    {detail::O::OutputFlags, "output_flags", detail::K::Sync},
    {detail::O::Settings, "settings", detail::K::WindowCall},
    {detail::O::ApplySettings, "apply_settings", detail::K::Async},
    {detail::O::Stats, "stats", detail::K::WindowCall},
    {detail::O::ObswsState, "obsws_state", detail::K::WindowCall},
    {detail::O::SetRecording, "set_recording", detail::K::WindowCall},
    {detail::O::RecordingStatus, "recording_status", detail::K::WindowCall},
    {detail::O::TakeSourceNotices, "take_source_notices", detail::K::WindowCall},
    {detail::O::TakeEngineNotices, "take_engine_notices", detail::K::WindowCall},
    {detail::O::SetRecordingPaused, "set_recording_paused", detail::K::WindowCall},
    {detail::O::SetReplayBuffer, "set_replay_buffer", detail::K::WindowCall},
    {detail::O::SaveReplayBuffer, "save_replay_buffer", detail::K::WindowCall},
    {detail::O::RecordSource, "record_source", detail::K::WindowCall},
    {detail::O::AnswerGuestOffer, "answer_guest_offer", detail::K::WindowCall},
    {detail::O::Guests, "guests", detail::K::WindowCall},
    {detail::O::RemoveGuest, "remove_guest", detail::K::WindowCall},
    {detail::O::SetVirtualCamera, "set_virtual_camera", detail::K::WindowCall},
    {detail::O::VirtualCameraSetup, "virtual_camera_setup", detail::K::Async},
    {detail::O::SetupVirtualCamera, "setup_virtual_camera", detail::K::WindowCall},
    {detail::O::SetNdiOutput, "set_ndi_output", detail::K::WindowCall},
    {detail::O::SplitRecordingFile, "split_recording_file", detail::K::WindowCall},
    {detail::O::ClipReframeAssist, "clip_reframe_assist", detail::K::Async},
    {detail::O::ApplyStreamCap, "apply_stream_cap", detail::K::WindowCall},
    {detail::O::SetStreamBitrate, "set_stream_bitrate", detail::K::WindowCall},
    {detail::O::AddChapter, "add_chapter", detail::K::WindowCall},
    {detail::O::Remux, "remux", detail::K::WindowCall},
    {detail::O::SearchMissingFiles, "search_missing_files", detail::K::WindowCall},
    {detail::O::EncoderOptions, "encoder_options", detail::K::WindowCall},
    {detail::O::MonitoringDevices, "monitoring_devices", detail::K::WindowCall},
    {detail::O::StartStream, "start_stream", detail::K::WindowCall},
    {detail::O::StopStream, "stop_stream", detail::K::WindowCall},
    {detail::O::OutputStats, "output_stats", detail::K::Sync},
    {detail::O::StopOutputWorkers, "stop_output_workers", detail::K::Async},
    {detail::O::StartVerticalStream, "start_vertical_stream", detail::K::WindowCall},
    {detail::O::StopVerticalStream, "stop_vertical_stream", detail::K::WindowCall},
    {detail::O::StartLightStream, "start_light_stream", detail::K::WindowCall},
    {detail::O::StopLightStream, "stop_light_stream", detail::K::WindowCall},
    {detail::O::IsAvailable, "is_available", detail::K::Sync},
    {detail::O::OpenEncodeGroup, "open_encode_group", detail::K::WindowCall},
    {detail::O::CloseEncodeGroup, "close_encode_group", detail::K::WindowCall},
    {detail::O::CloseSwitchEncodeGroup, "close_switch_encode_group", detail::K::WindowCall},
    {detail::O::SetGroupBitrate, "set_group_bitrate", detail::K::WindowCall},
    {detail::O::OutputsStatus, "outputs_status", detail::K::WindowCall},
    {detail::O::StreamOutputInfo, "stream_output_info", detail::K::WindowCall},
    {detail::O::EncodeGroupInfo, "encode_group_info", detail::K::WindowCall},
    {detail::O::GroupStatus, "group_status", detail::K::WindowCall},
    {detail::O::OpenDirectOutput, "open_direct_output", detail::K::WindowCall},
    {detail::O::CloseDirectOutput, "close_direct_output", detail::K::WindowCall},
    {detail::O::DirectOutputStatus, "direct_output_status", detail::K::WindowCall},
    {detail::O::ObsCollections, "obs_collections", detail::K::Async},
    {detail::O::PreviewObsCollection, "preview_obs_collection", detail::K::Async},
    {detail::O::ImportObsCollection, "import_obs_collection", detail::K::Async},
    {detail::O::StreamlabsCollections, "streamlabs_collections", detail::K::Async},
    {detail::O::PreviewStreamlabsCollection, "preview_streamlabs_collection", detail::K::Async},
    {detail::O::ImportStreamlabsCollection, "import_streamlabs_collection", detail::K::Async},
    {detail::O::PickFile, "pick_file", detail::K::Async},
    {detail::O::ReadLog, "read_log", detail::K::Async},
    {detail::O::HealthSnapshot, "health_snapshot", detail::K::WindowCall},
    {detail::O::ShowLog, "show_log", detail::K::Async},
    {detail::O::OpenWebWindow, "open_web_window", detail::K::Async},
    {detail::O::EncodeBudget, "encode_budget", detail::K::WindowCall},
    {detail::O::CpuUsage, "cpu_usage", detail::K::Async},
    {detail::O::ScreenAccess, "screen_access", detail::K::Async},
    {detail::O::FixScreenAccess, "fix_screen_access", detail::K::Async},
    {detail::O::Captions, "captions", detail::K::WindowCall},
    {detail::O::SetVerticalFollow, "set_vertical_follow", detail::K::WindowCall},
    {detail::O::TranscribeClip, "transcribe_clip", detail::K::Async},
    {detail::O::RunningApps, "running_apps", detail::K::WindowCall},
    {detail::O::RestartProgram, "restart_program", detail::K::WindowCall},
    {detail::O::OpenProjector, "open_projector", detail::K::WindowCall},
    {detail::O::CloseProjectors, "close_projectors", detail::K::WindowCall},
    {detail::O::Screens, "screens", detail::K::WindowCall},
    {detail::O::LibraryRequest, "library_request", detail::K::Async},
}};

// Indexes straight into the table: HostOp::Open has the value 3 and gives the fourth row. The
// index isn't checked at run time, so op must be one of the enumerators. A number that comes from
// elsewhere has to be compared with kHostOpCount before it is cast to HostOp, as 93 would already
// read past the end. The reference points into the constant table and stays valid for the whole
// run, so there is no need to copy the entry.
[[nodiscard]] constexpr const HostOpEntry& host_operation(HostOp op) {
  return kHostOperations[static_cast<std::size_t>(op)];
}
// The way back from host_operation_named: with rows in order and names unique, looking up the name
// this returns gives the same op again. The same precondition holds as for host_operation, and the
// view stays valid for the whole run.
[[nodiscard]] constexpr std::string_view host_operation_name(HostOp op) { return host_operation(op).name; }
// The operation of that name, or none.
[[nodiscard]] std::optional<HostOp> host_operation_named(std::string_view name);

}  // namespace corvalith::studio
