// The desktop's Studio host: the built-in Studio on the window's thread, reached
// by the engine, the local server and the obs-websocket server through the host
// interface. Every Studio operation posts its body to the window's thread and
// waits at most 15 s for it to start (studio/host/studio_task.hpp). Opening,
// switching and closing take the shelf lock for their whole run, so changes of
// the open collection never interleave.
//
//   auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data_folder, {}});
//   engine::set_studio_host(*engine, host);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/window/file_dialog.hpp"
#include "base/async/semaphore.hpp"
#include "base/async/window_loop.hpp"
#include "studio/host/changes/studio_exit.hpp"
#include "studio/host/outputs/camera_every_app.hpp"
#include "studio/host/studio_host.hpp"
#include "studio/lifecycle/collection_files.hpp"
#include "studio/lifecycle/held_shortcuts.hpp"
#include "studio/lifecycle/studio_views.hpp"
#include "studio/session/session_note.hpp"

namespace corvalith::desktop {
class HotkeyCapture;
class WebWindows;
struct StillState;
}  // namespace corvalith::desktop

namespace corvalith::desktop {

class DesktopStudio final : public studio::StudioHost {
 public:
  // `previous_session` holds the record of a run that didn't close, handed to the
  // first open. A context without a shortcut state gets the host's own, and one
  // without a projector opener on a GTK loop gets the desktop's windows.
  // `restart` is the shell's: it ends the program and starts it again a moment
  // later; without one the program can't restart itself from the Studio.
  DesktopStudio(std::shared_ptr<async::WindowLoop> loop, studio::StudioContext context,
                std::shared_ptr<studio::RecoverySlot> previous_session = nullptr, std::function<void()> restart = {});

  [[nodiscard]] std::string debug_form() const override;

  studio::HostTask<studio::StudioStatus> status() override;
  studio::HostTask<studio::StudioStatus> ensure_open() override;
  studio::HostTask<studio::StudioStatus> open(bool restore) override;
  studio::HostTask<studio::StudioStatus> switch_collection() override;
  studio::HostTask<studio::StudioStatus> close() override;
  studio::HostTask<void> set_preview_paused(bool paused) override;
  studio::HostTask<bool> preview_paused() override;
  studio::HostTask<void> attach_preview_view(studio::ViewPlacement at) override;
  studio::HostTask<void> attach_program_view(studio::ViewPlacement at) override;
  studio::HostTask<void> attach_vertical_view(studio::ViewPlacement at) override;
  studio::HostTask<void> place_views(studio::ViewPlacement preview, studio::ViewPlacement program,
                                     studio::ViewPlacement vertical) override;
  studio::HostTask<void> set_preview_cursor(std::string cursor) override;
  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override;

  [[nodiscard]] std::optional<json::Value> meter_levels(const std::vector<std::string>& sources, bool reading) override;
  [[nodiscard]] std::optional<json::Value> meter_levels_alt(const std::vector<std::string>& sources,
                                                            bool reading) override;
  // Without the shell's capture window (set before the host is shared) nothing happens.
  void capture_hotkey(bool waiting) override;
  void set_hotkey_capture(std::shared_ptr<HotkeyCapture> capture) { hotkey_capture_ = std::move(capture); }
  // Takes the settings' shortcuts on the window's thread and answers the key
  // texts it couldn't use; without it (no shell) a save registers nothing.
  using ShortcutRegistrar = std::function<std::vector<std::string>(const std::map<std::string, std::string>&)>;
  void set_shortcut_registrar(ShortcutRegistrar registrar) { shortcut_registrar_ = std::move(registrar); }
  [[nodiscard]] studio::HostOutputFlags output_flags() const override;
  studio::HostTask<studio::StudioSettings> settings() override;
  studio::HostTask<json::Value> apply_settings(studio::StudioSettings settings) override;
  studio::HostTask<json::Value> set_recording(bool on) override;
  studio::HostTask<json::Value> recording_status() override;
  // [{"name", "flag"}...] of the open web pages; empty when the window can't answer.
  studio::HostTask<json::Value> take_source_notices() override;
  studio::HostTask<std::vector<studio::EngineNotice>> take_engine_notices() override;
  studio::HostTask<json::Value> set_recording_paused(bool paused) override;
  studio::HostTask<json::Value> add_chapter(std::string title) override;
  studio::HostTask<json::Value> split_recording_file() override;
  // Finds no subject in any frame: vertical clips keep the whole picture.
  studio::HostTask<std::vector<std::optional<float>>> clip_reframe_assist(std::vector<std::vector<std::uint8_t>> frames,
                                                                          std::uint32_t width,
                                                                          std::uint32_t height) override;
  studio::HostTask<json::Value> remux(std::string path) override;
  studio::HostTask<json::Value> set_replay_buffer(bool on) override;
  studio::HostTask<json::Value> save_replay_buffer() override;
  // {"file": text} while the source records, {"file": null} after a stop.
  studio::HostTask<json::Value> record_source(std::string source, bool on) override;
  // The guests admitted, and hanging up on one by its source's name or its own.
  studio::HostTask<json::Value> guests() override;
  studio::HostTask<json::Value> remove_guest(std::string guest) override;
  studio::HostTask<json::Value> set_virtual_camera(bool on, std::optional<std::string> source) override;
  // The camera every program sees: read at once; set up with the user's consent
  // off the window's thread, then a running camera starts again.
  studio::HostTask<json::Value> virtual_camera_setup() override;
  studio::HostTask<json::Value> setup_virtual_camera(bool every_app) override;
  // Where the system's camera tools are; set before the host is shared.
  void set_camera_system(studio::CameraSystem system) { camera_system_ = std::move(system); }
  // An empty name announces the default one.
  studio::HostTask<json::Value> set_ndi_output(bool on, std::string name) override;
  studio::HostTask<json::Value> search_missing_files(std::string folder) override;
  studio::HostTask<json::Value> encoder_options(std::string encoder, json::Value values) override;
  studio::HostTask<json::Value> monitoring_devices() override;
  studio::HostTask<json::Value> running_apps(bool windows) override;
  studio::HostTask<json::Value> start_stream(std::string server, std::string key,
                                             std::vector<ziroraraz::ExtraQuality> qualities) override;
  studio::HostTask<json::Value> stop_stream() override;
  // Into go-live's ingest: true, or false when the collection has no vertical picture.
  studio::HostTask<json::Value> start_vertical_stream(std::string server, std::string key) override;
  studio::HostTask<json::Value> stop_vertical_stream() override;
  studio::HostTask<json::Value> start_light_stream(std::string server, std::string key) override;
  studio::HostTask<json::Value> stop_light_stream() override;
  studio::HostTask<json::Value> stats() override;
  studio::HostTask<json::Value> obsws_state() override;
  studio::HostTask<json::Value> captions(json::Value request) override;
  studio::HostTask<json::Value> kinds() override;
  studio::HostTask<json::Value> kind_options(std::string kind) override;
  studio::HostTask<json::Value> kind_defaults(std::string kind) override;
  studio::HostTask<json::Value> group_status() override;
  studio::HostTask<void> apply_stream_cap(std::optional<studio::StreamCap> cap) override;
  // Auto quality: the running streams at `percent` of their bitrates (100 or more: in full).
  studio::HostTask<void> set_stream_bitrate(std::uint8_t percent) override;
  studio::HostTask<std::optional<json::Value>> outputs_status() override;
  studio::HostTask<std::optional<studio::StreamOutputInfo>> stream_output_info() override;
  studio::HostTask<json::Value> open_direct_output(std::string name, std::string url, std::string key,
                                                   bool simulcast) override;
  studio::HostTask<json::Value> close_direct_output(std::string name) override;
  studio::HostTask<json::Value> direct_output_status(std::string name) override;
  studio::HostTask<json::Value> open_encode_group(golive::EncodeGroup group,
                                                  std::shared_ptr<golive::MediaHub> hub) override;
  studio::HostTask<json::Value> close_encode_group(std::string name) override;
  studio::HostTask<json::Value> close_switch_encode_group(std::string name) override;
  // No group "main": the Studio's own stream carries the main picture, and takes the step.
  studio::HostTask<json::Value> set_group_bitrate(std::string name, std::uint8_t percent) override;
  studio::HostTask<std::optional<golive::EncodeGroupInfo>> encode_group_info(std::string name) override;

  [[nodiscard]] std::optional<studio::HostOutputStats> output_stats() const override;
  async::Task<void> stop_output_workers() override;
  studio::HostTask<json::Value> obs_collections() override;
  studio::HostTask<json::Value> streamlabs_collections() override;
  studio::HostTask<json::Value> preview_obs_collection(std::string name) override;
  studio::HostTask<json::Value> import_obs_collection(std::string name) override;
  studio::HostTask<json::Value> preview_streamlabs_collection(std::string name) override;
  studio::HostTask<json::Value> import_streamlabs_collection(std::string name) override;
  studio::HostTask<json::Value> read_log(std::uint32_t lines) override;
  studio::HostTask<void> show_log() override;
  studio::HostTask<json::Value> health_snapshot() override;
  // The whole machine's processor use in per cent, answered without the window.
  studio::HostTask<json::Value> cpu_usage() override;
  // Nothing is followed here: a request to follow is refused, one to stop answers the state.
  studio::HostTask<json::Value> set_vertical_follow(json::Value follow) override;
  studio::HostTask<json::Value> screens() override;
  // {"id": number}; the list of open projectors is saved after each change.
  studio::HostTask<json::Value> open_projector(studio::ProjectorReq request) override;
  studio::HostTask<json::Value> close_projectors() override;
  studio::HostTask<json::Value> screen_access() override;
  studio::HostTask<json::Value> fix_screen_access() override;
  // Waits for the user without a deadline; "The file dialog closed without an
  // answer." when the dialog can't open or goes away unanswered.
  studio::HostTask<json::Value> pick_file(studio::FilePick request) override;
  studio::HostTask<void> open_web_window(std::string title, std::string url) override;
  // The dialog the host opens; on a GTK loop, GTK's. Set before the host is shared.
  void set_file_dialog(FileDialog dialog) { file_dialog_ = std::move(dialog); }
  studio::HostTask<json::Value> encode_budget(std::optional<json::Value> settings, bool enhanced, bool light) override;
  // On the library files; a collection switch also changes what the open Studio shows.
  studio::HostTask<json::Value> library_request(std::string kind, studio::ShelfOp request) override;
  // Refused while the Studio streams or records.
  studio::HostTask<void> restart_program() override;

 private:
  studio::HostTask<json::Value> source_options(std::string source);
  studio::HostTask<json::Value> source_status(std::string source);
  studio::HostTask<json::Value> source_picture(studio::command::Picture asked);
  studio::HostTask<json::Value> scene_thumbnail(studio::command::SceneThumbnail asked);
  studio::HostTask<json::Value> screenshot(studio::command::Screenshot asked);
  // What is on air, for the Studio shortcuts.
  studio::HostTask<json::Value> program_screenshot();
  // An imported document made a collection of the library and opened:
  // {"id", "name"} of the new entry, with a "note" for what won't show.
  studio::HostTask<json::Value> install_collection(std::string name, json::Value document);

  studio::HostTask<void> attach_view(studio::ViewKind kind, studio::ViewPlacement at);

  std::shared_ptr<async::WindowLoop> loop_;
  // The Studio shortcuts held down; a collection switch ends their holds.
  studio::StudioShortcutState shortcuts_;
  studio::StudioContext context_;
  std::shared_ptr<studio::RecoverySlot> previous_session_;
  std::function<void()> restart_;
  std::shared_ptr<HotkeyCapture> hotkey_capture_;
  ShortcutRegistrar shortcut_registrar_;
  std::shared_ptr<async::Mutex> shelf_lock_ = std::make_shared<async::Mutex>();
  FileDialog file_dialog_;
  studio::CameraSystem camera_system_;
  // Made on a GTK loop only, and used on its thread.
  std::shared_ptr<WebWindows> web_windows_;
  // The pickers' recent stills and their capture limit, shared by every request.
  std::shared_ptr<StillState> stills_;
};

// On the window's thread once its loop is over: the window stops reporting to the
// views, then the Studio stops its outputs, saves its collection and closes. True
// when it closed cleanly.
[[nodiscard]] bool close_studio_at_exit(const studio::StudioContext& context, studio::ExitDeadlines deadlines = {});

}  // namespace corvalith::desktop
