/*
 * Answers the desktop program's Studio calls as coroutines. Work on the StudioState travels as a
 * small closure to the window loop's thread, while slow work such as drawing, encoding, disk,
 * network and device lists goes to blocking workers. The usual path takes a snapshot of the state
 * in a window call and then works on that snapshot elsewhere; a few methods go back to the window
 * with the result. Opening, switching collections and closing share one async lock, so they run
 * one after another. Failures mostly come back as the error text of an expected, but some reads
 * turn them into defaults, an empty list or an empty optional.
 */
#include "apps/desktop/studio/desktop_studio.hpp"

#include <chrono>
#include <ctime>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "apps/desktop/studio/capture_stills.hpp"
#include "apps/desktop/studio/output_reports.hpp"
#include "apps/desktop/studio/window_call.hpp"
#include "apps/desktop/system/file_manager.hpp"
#include "apps/desktop/system/hotkey_capture.hpp"
#include "apps/desktop/window/gtk_window_loop.hpp"
#include "apps/desktop/window/projector_window.hpp"
#include "apps/desktop/window/view_tracking.hpp"
#include "apps/desktop/window/view_window.hpp"
#include "apps/desktop/window/web_window.hpp"
#include "base/async/blocking.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/log_redaction.hpp"
#include "store/durable/save_worker.hpp"
#include "studio/importers/obs_import.hpp"
#include "studio/importers/streamlabs_import.hpp"
#include "studio/kinds/level_meters.hpp"
#include "studio/services/delay_drain.hpp"
#include "studio/session/log_tail.hpp"
#include "studio/host/outputs/stream_cap_tasks.hpp"
#include "studio/host/changes/captions_task.hpp"
#include "studio/host/changes/settings_task.hpp"
#include "studio/host/changes/vertical_follow_task.hpp"
#include "studio/lifecycle/canvas_change.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/changes/studio_exit.hpp"
#include "studio/host/outputs/encode_budget_answer.hpp"
#include "studio/host/outputs/encoder_tasks.hpp"
#include "studio/host/outputs/output_facts.hpp"
#include "studio/host/outputs/stream_output_info.hpp"
#include "studio/system/machine_profile.hpp"
#include "studio/host/reads/obsws_state_view.hpp"
#include "studio/document/stage_error.hpp"
#include "studio/kinds/cached_kind_options.hpp"
#include "studio/kinds/kind_defaults.hpp"
#include "studio/kinds/kind_offer.hpp"
#include "studio/kinds/kind_option.hpp"
#include "studio/host/reads/missing_file_search.hpp"
#include "studio/host/changes/scene_edit_task.hpp"
#include "studio/host/reads/source_options_tasks.hpp"
#include "studio/host/reads/source_status_task.hpp"
#include "studio/host/reads/picture_task.hpp"
#include "studio/host/reads/health_snapshot.hpp"
#include "studio/host/reads/studio_reads.hpp"
#include "studio/host/reads/studio_stats_document.hpp"
#include "studio/host/studio_task.hpp"
#include "studio/host/windows/projector_tasks.hpp"
#include "studio/lifecycle/output_flags.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/services/screenshot_file.hpp"
#include "studio/services/system_usage.hpp"
#include "base/text/base64.hpp"
#include "engine/action_error.hpp"
#include "engine/running_marker.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "studio/system/web_client.hpp"
#include "ziroraraz/sources/web_text.hpp"

namespace corvalith::desktop {

namespace {

using studio::HostResult;
using studio::StudioState;

// How long a close waits for the outputs to hand their last pictures over, and
// for the collection's saves to reach the disk.
constexpr auto kCloseDrain = std::chrono::seconds(6);
// The two waits follow one another in separate blocking jobs, so a close may spend up to 6 + 10 =
// 16 seconds in them, with the window calls and the end of the guests' calls on top.
constexpr auto kCloseSaves = std::chrono::seconds(10);

constexpr base::LogTarget kTarget{"corvalith::studio"};

}  // namespace

// The context is completed here and later copied into the closures that open, switch, close and
// project, so what the caller left empty has to be filled in before the first of those calls.
DesktopStudio::DesktopStudio(std::shared_ptr<async::WindowLoop> loop, studio::StudioContext context,
                             std::shared_ptr<studio::RecoverySlot> previous_session,
                             std::function<void()> restart)
    : loop_(loop),
      context_(std::move(context)),
      previous_session_(std::move(previous_session)),
      restart_(std::move(restart)),
      stills_(std::make_shared<StillState>()) {
  // The fallback points into this very object, and later copies of the context carry the same
  // pointer. The object therefore has to stay in place, and outlive whatever still uses such a
  // copy.
  if (context_.shortcuts == nullptr) context_.shortcuts = &shortcuts_;
  // Projector windows are GTK's: they need its main loop on the window's thread.
  if (dynamic_cast<GtkWindowLoop*>(loop_.get()) != nullptr) {
    // An opener the caller already set wins; the GTK one only fills a gap.
    if (!context_.open_projector_window) context_.open_projector_window = open_gtk_projector;
    if (!context_.view_windows.open) context_.view_windows = gtk_view_window_layer();
    file_dialog_ = open_gtk_file_dialog;
    web_windows_ = std::make_shared<WebWindows>(context_.data_folder);
  }
  // Web text sources and the page check read addresses through the Studio's client.
  studio::install_web_fetcher();
}

std::string DesktopStudio::debug_form() const {
  return fmt::format("DesktopStudio {{ app: window loop, data: \"{}\", shelf_lock: async lock }}",
                     context_.data_folder.string());
}

// Takes no shelf lock, so it can be answered while an open, a switch or a close is still between
// its steps.
studio::HostTask<studio::StudioStatus> DesktopStudio::status() {
  auto body = [](StudioState& s) { return studio::studio_status(s); };
  // The answer is an expected around the status: an error means that the window call itself didn't
  // work out, not that the Studio is closed.
  auto answer = co_await window_call(*loop_, std::move(body));
  // The status never fails: a window that can't answer reports a closed Studio.
  if (!answer) co_return studio::StudioStatus{};
  co_return std::move(*answer);
}

// Doesn't look whether the Studio is open already: open_studio is called each time and is asked to
// load.
studio::HostTask<studio::StudioStatus> DesktopStudio::ensure_open() { return open(true); }

// The guard lives in the coroutine's frame until it returns, so the window call has finished
// before another open, switch or close gets the lock. The lock's pointer is declared before the
// guard and is therefore destroyed after it.
studio::HostTask<studio::StudioStatus> DesktopStudio::open(bool restore) {
  auto shelf = shelf_lock_;
  auto held = co_await shelf->lock();
  // The closure owns a share of the recovery slot, which keeps the raw pointer handed to
  // open_studio valid for the length of that call.
  auto body = [context = context_, restore, slot = previous_session_](StudioState& s) {
    return studio::open_studio(s, context, {.load = restore, .previous_session = slot.get()});
  };
  co_return co_await window_call(*loop_, std::move(body));
}

// Holds the same lock as open and close: a switch that ran between the steps of a close would work
// on a Studio whose outputs have already been taken out.
studio::HostTask<studio::StudioStatus> DesktopStudio::switch_collection() {
  auto shelf = shelf_lock_;
  auto held = co_await shelf->lock();
  auto body = [context = context_](StudioState& s) { return studio::switch_collection(s, context); };
  co_return co_await window_call(*loop_, std::move(body));
}

// Goes back and forth between the window's thread and workers: take the outputs out, drain them,
// close the Studio, then end the guests' calls and wait for the saves. The lock is held
// throughout, because between the first and the third step the Studio is still open but without
// its outputs. A failed window call or a failed drain job ends the close early with its text; a
// failure while saving doesn't.
studio::HostTask<studio::StudioStatus> DesktopStudio::close() {
  auto shelf = shelf_lock_;
  auto held = co_await shelf->lock();
  // The outputs come out first and stop off the window's thread, so a long final
  // write never holds the window.
  auto take = [](StudioState& s) { return studio::close_studio_outputs(s); };
  auto outputs = co_await window_call(*loop_, std::move(take));
  if (!outputs) co_return std::unexpected(std::move(outputs.error()));
  // An output that didn't stop in time has been logged; the Studio closes all the same.
  auto drain = [outputs = std::move(*outputs)]() mutable {
    (void)studio::drain_studio_outputs(std::move(outputs), kCloseDrain);
  };
  auto drained = co_await async::spawn_blocking(std::move(drain));
  // This is the worker's own failure. How the drain itself went is thrown away inside the closure
  // and never reaches this test.
  if (!drained) co_return std::unexpected(std::move(drained.error().message));
  // The guests' calls end off the window's thread too: each waits for its receiving thread.
  auto body = [context = context_](StudioState& s) {
    // The links are taken before close_studio runs, so it finds none left to end on the window's
    // thread. They travel out beside the closed status in the pair.
    auto guests = std::exchange(s.guest_links, {});
    return std::pair(studio::close_studio(s, context, false), std::move(guests));
  };
  auto closed = co_await window_call(*loop_, std::move(body));
  if (!closed) co_return std::unexpected(std::move(closed.error()));
  auto saves = [guests = std::move(closed->second)]() mutable {
    // Cleared before the wait starts, so time spent ending the guests' calls isn't taken from the
    // ten seconds for the saves.
    guests.clear();
    return store::wait_for_saves(kCloseSaves);
  };
  auto saved = co_await async::spawn_blocking(std::move(saves));
  // Covers both a worker that failed and a wait that ran out. Either way only a warning is logged,
  // since the Studio is closed by now and its status is still the answer.
  if (!saved || !*saved) base::log_warn(kTarget, "the Studio's scenes were still saving when it stopped");
  co_return std::move(closed->first);
}

// Sorts a command by where its work has to run. Reads, stills, pictures and screenshots go to
// their own coroutines, plug-in commands are answered on the spot, and whatever is left is run as
// a scene edit on the window's thread. A new command that needs its own path must be tested above
// that last step, which moves the whole command away.
studio::HostTask<json::Value> DesktopStudio::run_command(studio::StudioCommand command) {
  // Checked before any branch moves parts out of the command. A stale one is dropped with a null
  // answer, not with an error.
  if (studio::stale_shortcut_command(command, context_.shortcuts)) co_return json::Value();
  if (auto* status = std::get_if<studio::command::SourceStatus>(&command)) {
    // The name is moved out of the variant and leaves it hollow, which does no harm because this
    // branch always returns. The branches below that move a part out rely on the same rule.
    auto reading = source_status(std::move(status->source));
    co_return co_await std::move(reading);
  }
  if (auto* options = std::get_if<studio::command::SourceOptions>(&command)) {
    auto reading = source_options(std::move(options->source));
    co_return co_await std::move(reading);
  }
  // No plug-in runs here: the list is empty and every filter reports why.
  const auto why = std::string(engine::vst_unavailable_text(engine::safe_mode_active.load()));
  if (std::holds_alternative<studio::command::VstPlugins>(command)) {
    co_return json::Value{{"why", why}, {"available", false}, {"plugins", json::Value::array()}};
  }
  // The word in what decides: status reports a plug-in that isn't running together with the
  // reason, open and close fail with that reason, and any other word, a save included, gets
  // {"saved": false}.
  if (auto* vst = std::get_if<studio::command::VstFilter>(&command)) {
    if (vst->what == "status") co_return json::Value{{"running", false}, {"problem", why}, {"changed", false}};
    // Without a running plug-in its editor can't open or close, and a save finds no
    // plug-in state to keep.
    if (vst->what == "open" || vst->what == "close") co_return std::unexpected(why);
    co_return json::Value{{"saved", false}};
  }
  // Screen and device stills go through the one StillState made in the constructor.
  if (auto* still = std::get_if<studio::command::ScreenStill>(&command)) {
    auto taking = run_command_on_window(*loop_, studio::still_request(*still), stills_);
    co_return co_await std::move(taking);
  }
  if (auto* still = std::get_if<studio::command::DeviceStill>(&command)) {
    auto request = studio::still_request(*still);
    // Unlike a screen still, a device still may come without a request. It is then answered at
    // once and the window isn't asked.
    if (!request) co_return studio::no_still();
    auto taking = run_command_on_window(*loop_, std::move(*request), stills_);
    co_return co_await std::move(taking);
  }
  if (auto* picture = std::get_if<studio::command::Picture>(&command)) {
    auto drawing = source_picture(std::move(*picture));
    co_return co_await std::move(drawing);
  }
  if (auto* thumbnail = std::get_if<studio::command::SceneThumbnail>(&command)) {
    auto drawing = scene_thumbnail(std::move(*thumbnail));
    co_return co_await std::move(drawing);
  }
  if (auto* shot = std::get_if<studio::command::Screenshot>(&command)) {
    auto saving = screenshot(std::move(*shot));
    co_return co_await std::move(saving);
  }
  if (std::holds_alternative<studio::command::ShortcutScreenshot>(command)) {
    auto saving = program_screenshot();
    co_return co_await std::move(saving);
  }
  // Takes every command that no branch above has picked out. The closure is mutable because it
  // moves the command on, so it is good for one run only.
  auto body = [command = std::move(command), layer = context_.view_windows](StudioState& s) mutable {
    auto answer = studio::run_scene_edit(s, std::move(command));
    // Studio Mode, the preview scene or the vertical picture may have changed.
    const bool opened = studio::open_view_placement_batch();
    // Runs after a failed edit too, since the answer isn't looked at before it is returned. The
    // flush below happens only if this call opened the batch; otherwise the placements aren't
    // flushed here.
    studio::vertical_scene_now(s, layer);
    if (opened) studio::flush_view_placement(layer);
    return answer;
  };
  co_return co_await window_call(*loop_, std::move(body));
}

// Ends in one of three ways: an error text, {"image": null} when there is no request or the engine
// has no picture, or the picture as a PNG inside a data URL.
studio::HostTask<json::Value> DesktopStudio::source_picture(studio::command::Picture asked) {
  auto body = [asked = std::move(asked)](StudioState& s) { return studio::picture_task(s, asked); };
  auto request = co_await window_call(*loop_, std::move(body));
  if (!request) co_return std::unexpected(std::move(request.error()));
  // The engine draws a source's picture without its filters; none is made up.
  if (*request && (*request)->with_filters) co_return std::unexpected(std::string(studio::texts::kCommandNotBuilt));
  if (!*request) co_return json::Value{{"image", nullptr}};
  // Drawing and encoding never hold the window's thread.
  auto draw = [view = std::move((*request)->view)]() -> HostResult<json::Value> {
    // The view brings along what the drawing needs, its engine handle included, so the worker
    // never reaches into the StudioState.
    auto picture = view.engine->source_picture(view.source, view.width, view.height);
    if (!picture) return json::Value{{"image", nullptr}};
    auto png = studio::png_bytes(picture->bytes, picture->width, picture->height);
    if (!png) return std::unexpected(std::move(png.error()));
    // Only a view onto the PNG's bytes, so png must stay alive until the encoding is done. Base64
    // turns 3 bytes into 4 characters: a PNG of 300,000 bytes becomes 400,000 characters, plus 22
    // for the prefix.
    const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    return json::Value{{"image", "data:image/png;base64," + base::encode_base64(bytes)}};
  };
  auto drawn = co_await async::spawn_blocking(std::move(draw));
  // Two results are nested here. The outer error is the worker's own failure and carries a
  // message; the inner one is the closure's HostResult and is returned as it stands. Other methods
  // that end on a worker's answer follow the same pattern.
  if (!drawn) co_return std::unexpected(std::move(drawn.error().message));
  co_return std::move(*drawn);
}

// Same two steps as source_picture, but nothing is decided between them: what the window's thread
// gathered goes to the worker unseen, and a scene without a picture is draw_scene_thumbnail's to
// answer.
studio::HostTask<json::Value> DesktopStudio::scene_thumbnail(studio::command::SceneThumbnail asked) {
  auto body = [asked = std::move(asked)](StudioState& s) { return studio::scene_thumbnail_task(s, asked); };
  auto request = co_await window_call(*loop_, std::move(body));
  if (!request) co_return std::unexpected(std::move(request.error()));
  auto draw = [request = std::move(*request)]() { return studio::draw_scene_thumbnail(request); };
  auto drawn = co_await async::spawn_blocking(std::move(draw));
  if (!drawn) co_return std::unexpected(std::move(drawn.error().message));
  co_return std::move(*drawn);
}

namespace {

// Drawn, encoded and written off the window's thread, named by the local time.
async::Task<HostResult<json::Value>> save_capture_off_window(studio::CaptureRequest request) {
  auto save = [request = std::move(request)]() {
    // The clock is read on the worker, so a capture that had to wait for a free one gets the time
    // at which it runs, not the time at which it was asked for.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the tm given to it. Plain localtime may share one static buffer, which two
    // captures on different workers could overwrite for each other.
    localtime_r(&now, &local);
    return studio::save_capture(request, local);
  };
  auto saved = co_await async::spawn_blocking(std::move(save));
  if (!saved) co_return std::unexpected(std::move(saved.error().message));
  co_return std::move(*saved);
}

}  // namespace

// Shot on the window's thread's word.
studio::HostTask<json::Value> DesktopStudio::screenshot(studio::command::Screenshot asked) {
  auto body = [asked = std::move(asked)](StudioState& s) { return studio::screenshot_task(s, asked); };
  auto request = co_await window_call(*loop_, std::move(body));
  // A refusal from the window's thread returns here, before anything is drawn or written.
  if (!request) co_return std::unexpected(std::move(request.error()));
  auto saving = save_capture_off_window(std::move(*request));
  co_return co_await std::move(saving);
}

// The same two steps as screenshot, except that the request is made from the state alone. The
// shortcut's command in run_command ends up here.
studio::HostTask<json::Value> DesktopStudio::program_screenshot() {
  auto body = [](StudioState& s) { return studio::program_screenshot_task(s); };
  auto request = co_await window_call(*loop_, std::move(body));
  if (!request) co_return std::unexpected(std::move(request.error()));
  auto saving = save_capture_off_window(std::move(*request));
  co_return co_await std::move(saving);
}

// Makes three hops: the window's thread tells the source's kind, a worker builds the option
// schemas for it, and the window's thread fills in the choices. Only the source's name is carried
// across, no reference into the state, so the last hop has to cope with a source that changed or
// went away in the meantime.
studio::HostTask<json::Value> DesktopStudio::source_options(std::string source) {
  auto kind_body = [source](StudioState& s) { return studio::source_kind_task(s, source); };
  auto kind = co_await window_call(*loop_, std::move(kind_body));
  if (!kind) co_return std::unexpected(std::move(kind.error()));
  // Capture kinds look at the displays, windows and devices: never on the window's thread.
  auto list = [kind = std::move(*kind), source] { return studio::source_option_schemas(kind, source); };
  auto schemas = co_await async::spawn_blocking(std::move(list));
  if (!schemas) co_return std::unexpected("The list couldn't be read: " + schemas.error().message);
  // The schemas' own refusal is passed on word for word; only a failed worker gets the "couldn't
  // be read" opening.
  if (!*schemas) co_return std::unexpected(std::move(schemas->error()));
  // The first star opens the worker's answer and the second the schemas' own result, which is why
  // both were tested above. The name can be moved now, as this is its last use.
  auto fill = [source = std::move(source), schemas = std::move(**schemas)](StudioState& s) mutable {
    return studio::source_option_choices_task(s, source, std::move(schemas));
  };
  co_return co_await window_call(*loop_, std::move(fill));
}

// Tries the answers in a fixed order: a camera's status, then a web text source's, then a check of
// a web page. The first that fits returns, so a page is only fetched when the first two don't
// apply.
studio::HostTask<json::Value> DesktopStudio::source_status(std::string source) {
  auto body = [source = std::move(source)](StudioState& s) { return studio::source_status_task(s, source); };
  auto facts = co_await window_call(*loop_, std::move(body));
  if (!facts) co_return std::unexpected(std::move(facts.error()));
  if (auto camera = studio::source_camera_status(facts->kind, facts->engine)) co_return std::move(*camera);
  if (studio::is_web_text_kind(facts->kind)) co_return studio::web_text_status(facts->settings);
  auto address = studio::web_page_check_address(facts->kind, facts->settings);
  // A source with no address to check isn't an error: it has nothing to report and gets an empty
  // object.
  if (!address) co_return json::Value::object();
  // The page is read off the window and off the runtime's threads: a slow site never
  // holds either.
  auto read = [address = std::move(*address)] { return ziroraraz::fetch_web_text(address); };
  auto page = co_await async::spawn_blocking(std::move(read));
  // Only a failed worker becomes an error. How the fetch itself went is left for web_page_status
  // to put into the answer.
  if (!page) co_return std::unexpected(std::move(page.error().message));
  co_return studio::web_page_status(*page);
}

// An ordinary function, not a task: the levels are read on the caller's thread without a window
// call. No reading gives an empty optional, which is kept apart from a reading without levels.
std::optional<json::Value> DesktopStudio::meter_levels(const std::vector<std::string>& sources, bool reading) {
  auto levels = studio::read_meter_levels(sources, reading, false);
  if (!levels) return std::nullopt;
  return studio::meter_levels_to_json(*levels);
}

// The third reading, with the flag handed on.
std::optional<json::Value> DesktopStudio::meter_levels_alt(const std::vector<std::string>& sources, bool reading) {
  auto levels = studio::read_meter_levels(sources, reading, true);
  if (!levels) return std::nullopt;
  return studio::meter_levels_to_json(*levels);
}

studio::HostOutputFlags DesktopStudio::output_flags() const {
  // The byte is read once and both flags are taken from that copy, so they describe the same
  // moment. With only the replay buffer's bit set, the answer is recording false and replay_buffer
  // true.
  const auto byte = studio::output_flags();
  return {.recording = (byte & studio::kRecordingRunning) != 0,
          .replay_buffer = (byte & studio::kReplayBufferRunning) != 0};
}

studio::HostTask<studio::StudioSettings> DesktopStudio::settings() {
  auto body = [data = context_.data_folder](StudioState& s) { return studio::studio_settings(s, data); };
  auto answer = co_await window_call(*loop_, std::move(body));
  // Never fails: a window that can't answer gives the defaults.
  if (!answer) co_return studio::studio_settings_default();
  co_return std::move(*answer);
}

// The answer is the notes joined into one text, or null when every change took
// effect at once.
studio::HostTask<json::Value> DesktopStudio::apply_settings(studio::StudioSettings settings) {
  auto body = [data = context_.data_folder, settings = std::move(settings),
               registrar = shortcut_registrar_](StudioState& s) mutable -> HostResult<json::Value> {
    // Copied first, because settings is moved into the task on the next line and the registrar
    // needs the shortcuts afterwards.
    auto hotkeys = settings.hotkeys;
    auto notes = studio::apply_settings_task(s, data, std::move(settings));
    // A failed change returns before the registrar is called, so no shortcuts are registered for
    // it.
    if (!notes) return std::unexpected(std::move(notes.error()));
    if (registrar) {
      // Refused shortcuts don't undo the change; they only add a note. If "Ctrl+A" and "F5" are
      // refused, the note ends in "here: Ctrl+A, F5."
      if (const auto refused = registrar(hotkeys); !refused.empty()) {
        notes->push_back(fmt::format("These shortcuts are used by another app or aren't valid here: {}.",
                                     fmt::join(refused, ", ")));
      }
    }
    if (notes->empty()) return json::Value();
    std::string joined;
    // The space goes in front of each note except the first: "One." and "Two." become "One. Two."
    // with nothing left over at the end.
    for (const auto& note : *notes) joined += (joined.empty() ? "" : " ") + note;
    return json::Value(std::move(joined));
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::encode_budget(std::optional<json::Value> settings, bool enhanced,
                                                          bool light) {
  const auto machine = studio::this_machine();
  auto body = [data = context_.data_folder](StudioState& s) { return studio::encode_budget(s, data); };
  auto facts = co_await window_call(*loop_, std::move(body));
  if (!facts) co_return std::unexpected(std::move(facts.error()));
  // From here on facts->settings is moved-from. The answer must take the settings from weighed,
  // which is passed beside facts for that purpose.
  auto weighed = std::move(facts->settings);
  if (settings) {
    auto read = studio::read_what_if_settings(*settings);
    if (!read) co_return std::unexpected(std::move(read.error()));
    // The asked settings replace the saved ones as a whole and aren't merged with them. The other
    // facts still come from the running Studio.
    weighed = std::move(*read);
  }
  // Weighing leaves the delay's memory cap alone: settings that were only asked
  // about must not reach the next stream.
  co_return studio::encode_budget_answer(*facts, weighed, enhanced, light, machine);
}

// The list comes from the window's thread; the disk is searched off it, with no
// time limit (the search bounds itself).
studio::HostTask<json::Value> DesktopStudio::take_source_notices() {
  auto body = [](StudioState& s) { return studio::take_source_notices(s); };
  auto flags = co_await window_call(*loop_, std::move(body));
  // A window that can't answer gives an empty list here, while take_engine_notices passes the
  // error on.
  if (!flags) co_return json::Value::array();
  co_return std::move(*flags);
}

studio::HostTask<std::vector<studio::EngineNotice>> DesktopStudio::take_engine_notices() {
  auto body = [](StudioState& s) { return studio::take_engine_notices(s); };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::health_snapshot() {
  // The data folder is copied into the closure, so the job on the window's thread doesn't depend
  // on this object for it.
  auto body = [data = context_.data_folder](StudioState& s) { return studio::health_snapshot(s, data); };
  co_return co_await window_call(*loop_, std::move(body));
}

// The first call of the run waits about 200 ms for its two readings.
studio::HostTask<json::Value> DesktopStudio::cpu_usage() { co_return json::Value(studio::system_cpu_percent()); }

studio::HostTask<json::Value> DesktopStudio::search_missing_files(std::string folder) {
  auto list = [](StudioState& s) { return studio::search_missing_files(s); };
  auto missing = co_await window_call(*loop_, std::move(list));
  if (!missing) co_return std::unexpected(std::move(missing.error()));
  // The worker gets its own copy of the list, so the Studio can go on changing while the folder is
  // searched.
  auto search = [missing = std::move(*missing), folder = std::move(folder)] {
    return studio::find_missing_files(missing, folder);
  };
  auto found = co_await async::spawn_blocking(std::move(search));
  if (!found) co_return std::unexpected(std::move(found.error().message));
  // Starts as an object, so a search without a match answers {"found": {}} and not a null.
  json::Value matches = json::Value::object();
  for (const auto& [path, at] : *found) matches[path] = at;
  co_return json::Value{{"found", std::move(matches)}};
}

// The values are checked before the window is asked. Null counts as no values, and each member
// must be text: {"a": "23"} is accepted, while {"a": 23} is refused with: values: "a" must be
// text.
studio::HostTask<json::Value> DesktopStudio::encoder_options(std::string encoder, json::Value values) {
  if (!values.is_null() && !values.is_object()) co_return std::unexpected(std::string("values: an object."));
  std::map<std::string, std::string> given;
  if (values.is_object()) {
    for (const auto& [key, value] : values.items()) {
      if (!value.is_string()) co_return std::unexpected("values: \"" + key + "\" must be text.");
      given.emplace(key, value.get<std::string>());
    }
  }
  auto body = [encoder = std::move(encoder), given = std::move(given)](StudioState& s) {
    return studio::encoder_options(s, encoder, given);
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::monitoring_devices() {
  auto body = [](StudioState& s) { return studio::monitoring_devices(s); };
  co_return co_await window_call(*loop_, std::move(body));
}

// The flag asks for windows as well; this platform lists no running apps.
studio::HostTask<json::Value> DesktopStudio::running_apps(bool /*windows*/) {
  auto body = [](StudioState&) { return studio::running_apps(); };
  co_return co_await window_call(*loop_, std::move(body));
}

// The Studio's statistics, with the outputs' members that the active-output
// checks and the obs-websocket requests read beside them.
studio::HostTask<json::Value> DesktopStudio::stats() {
  auto body = [data = context_.data_folder](StudioState& s) -> HostResult<json::Value> {
    auto doc = studio::studio_stats_document(data, s);
    if (!doc) return doc;
    // Added inside the same window call, so the document and the outputs' readings describe the
    // same moment.
    add_output_readings(*doc, s);
    return doc;
  };
  co_return co_await window_call(*loop_, std::move(body));
}

// Null only reads; the engine has checked the request and found its model.
studio::HostTask<json::Value> DesktopStudio::captions(json::Value request) {
  // Stays empty for a null request, which captions_task can tell apart from a request that was
  // given. One that doesn't parse is answered below and never reaches the window's thread.
  std::optional<studio::CaptionsSet> asked;
  if (!request.is_null()) {
    auto read = json::from_value<studio::CaptionsSet>(request);
    if (!read) co_return std::unexpected(json::to_text(read.error()));
    asked = std::move(*read);
  }
  auto body = [asked = std::move(asked)](StudioState& s) mutable { return studio::captions_task(s, std::move(asked)); };
  co_return co_await window_call(*loop_, std::move(body));
}

// What the obs-websocket server compares between two samples for its events.
// The offer is the program's own table: no Studio needs to be open.
studio::HostTask<json::Value> DesktopStudio::kinds() { co_return studio::kind_offer_to_json(studio::studio_kind_catalogue()); }

// The kinds are the program's own data: neither read waits for the window, and
// the capture kinds' device look runs on a blocking worker.
studio::HostTask<json::Value> DesktopStudio::kind_options(std::string kind) {
  // The kind is copied, not moved, because the error text below still needs it.
  auto look = [kind] { return studio::cached_kind_options(kind); };
  auto found = co_await async::spawn_blocking(std::move(look));
  if (!found) co_return std::unexpected("The list couldn't be read: " + found.error().message);
  // The look itself worked but found no options for this kind, which is reported as a kind the
  // engine doesn't run.
  if (!*found) co_return std::unexpected(studio::failure::engine_doesnt_run(kind).text);
  co_return studio::kind_options_to_json(**found);
}

// Looked up directly in the calling coroutine, without the worker that kind_options uses.
studio::HostTask<json::Value> DesktopStudio::kind_defaults(std::string kind) {
  auto defaults = studio::kind_defaults(kind);
  if (!defaults) co_return std::unexpected(studio::failure::engine_doesnt_run(kind).text);
  co_return std::move(*defaults);
}

studio::HostTask<json::Value> DesktopStudio::obsws_state() {
  auto body = [](StudioState& s) { return studio::obsws_state_view(s); };
  co_return co_await window_call(*loop_, std::move(body));
}

// Refuses in three cases before anything is restarted: the window can't answer, an output is
// running, or the program was built up without a restart function.
studio::HostTask<void> DesktopStudio::restart_program() {
  auto body = [](StudioState& s) { return studio::outputs_running(s); };
  auto running = co_await window_call(*loop_, std::move(body));
  if (!running) co_return std::unexpected(std::move(running.error()));
  if (*running) co_return std::unexpected(std::string(studio::texts::kStopOutputsBeforeRestart));
  if (!restart_) co_return std::unexpected(std::string(studio::kOperationNotHere));
  restart_();
  co_return studio::HostResult<void>{};
}

studio::HostTask<void> DesktopStudio::apply_stream_cap(std::optional<studio::StreamCap> cap) {
  auto body = [cap = std::move(cap)](StudioState& s) { return studio::apply_stream_cap(s, cap); };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::group_status() {
  auto body = [](StudioState& s) { return main_stream_report(s); };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<std::optional<json::Value>> DesktopStudio::outputs_status() {
  auto body = [](StudioState& s) { return studio::outputs_status(s); };
  co_return co_await window_call(*loop_, std::move(body));
}

// Every failure here, the window call's included, is only a missing report: the
// budget goes on with what it had.
studio::HostTask<std::optional<studio::StreamOutputInfo>> DesktopStudio::stream_output_info() {
  // The machine is profiled on a worker before the window is asked, so the window's thread only
  // has to gather the Studio's own facts.
  auto probe = [] { return studio::machine_profile(); };
  auto machine = co_await async::spawn_blocking(std::move(probe));
  // This is a successful answer that holds no report, not an error: the caller gets an empty
  // optional inside a good result.
  if (!machine) co_return std::nullopt;
  auto body = [data = context_.data_folder](StudioState& s) { return studio::stream_output_info(s, data); };
  auto facts = co_await window_call(*loop_, std::move(body));
  if (!facts) co_return std::nullopt;
  co_return studio::stream_output_info_answer(*facts, *machine);
}

// A stopped stream's delay goes on sending its last seconds: answered at once,
// without the window's thread, from the tails still being sent.
std::optional<studio::HostOutputStats> DesktopStudio::output_stats() const {
  const auto draining = studio::draining_delay_status();
  // No tail being sent gives no statistics at all, not zeros.
  if (!draining) return std::nullopt;
  return studio::HostOutputStats{.seconds = draining->seconds, .megabytes = draining->megabytes};
}

// The delayed tails still being sent stop and drop what they hold.
async::Task<void> DesktopStudio::stop_output_workers() {
  studio::cut_draining_delays();
  co_return;
}

// The other programs' folders are found afresh each time; a program that isn't
// on this computer lists nothing.
studio::HostTask<json::Value> DesktopStudio::obs_collections() {
  // Both outcomes go through the same conversion, so a missing folder gives the same form of
  // answer as a folder without collections.
  auto list = [] {
    auto folder = studio::chosen_obs_folder();
    return studio::collection_summaries_to_json(folder ? studio::list_obs_collections(*folder)
                                                       : std::vector<studio::CollectionSummary>{});
  };
  auto listed = co_await async::spawn_blocking(std::move(list));
  if (!listed) co_return std::unexpected(std::move(listed.error().message));
  co_return std::move(*listed);
}

// Works like obs_collections, with Streamlabs' folder and reader in place of OBS's.
studio::HostTask<json::Value> DesktopStudio::streamlabs_collections() {
  auto list = [] {
    auto folder = studio::chosen_streamlabs_folder();
    return studio::collection_summaries_to_json(folder ? studio::list_streamlabs_collections(*folder)
                                                       : std::vector<studio::CollectionSummary>{});
  };
  auto listed = co_await async::spawn_blocking(std::move(list));
  if (!listed) co_return std::unexpected(std::move(listed.error().message));
  co_return std::move(*listed);
}

// The log's last lines for the page, each redacted here as well as by the
// page's route: the shown log never carries a key, whoever asks for it.
studio::HostTask<json::Value> DesktopStudio::read_log(std::uint32_t lines) {
  // show_log puts the same path together by itself, so a new place or name for the log has to be
  // changed in both.
  auto file = context_.data_folder / "logs" / "corvalith.log";
  auto read = [file, lines]() -> HostResult<json::Value> {
    auto got = studio::read_log_lines(file, lines);
    if (!got) return std::unexpected("The log can't be read: " + got.error().message());
    json::Value shown = json::Value::array();
    for (const auto& line : *got) shown.push_back(base::redact_log_line(line));
    return json::Value{{"file", file.string()}, {"lines", std::move(shown)}};
  };
  auto answer = co_await async::spawn_blocking(std::move(read));
  if (!answer) co_return std::unexpected(std::move(answer.error().message));
  co_return std::move(*answer);
}

// Straight to the file manager: the window's thread has no part in it.
studio::HostTask<void> DesktopStudio::show_log() {
  auto show = [file = context_.data_folder / "logs" / "corvalith.log"]() -> HostResult<void> {
    auto shown = show_in_file_manager(file);
    if (!shown) return std::unexpected("The log folder didn't open: " + shown.error());
    return {};
  };
  auto answer = co_await async::spawn_blocking(std::move(show));
  if (!answer) co_return std::unexpected(std::move(answer.error().message));
  co_return std::move(*answer);
}

studio::HostTask<json::Value> DesktopStudio::set_vertical_follow(json::Value follow) {
  auto body = [follow = std::move(follow)](StudioState& state) { return studio::vertical_follow_task(state, follow); };
  co_return co_await window_call(*loop_, std::move(body));
}

void DesktopStudio::capture_hotkey(bool waiting) {
  // Without a capture object the call does nothing, and the caller isn't told.
  if (hotkey_capture_) hotkey_capture_->capture(waiting);
}

studio::HostTask<json::Value> DesktopStudio::screens() {
  auto body = [](StudioState&) { return studio::screens(); };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::open_projector(studio::ProjectorReq request) {
  // The copied context brings the projector opener that the constructor may have filled in.
  auto body = [context = context_, request = std::move(request)](StudioState& s) {
    return studio::open_projector_task(s, context, request);
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::close_projectors() {
  auto body = [data = context_.data_folder](StudioState& s) {
    studio::close_projectors_task(s, data);
    // Null is the answer whenever the closing has run; an error can only come from the window
    // call.
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::screen_access() { co_return json::Value{{"granted", true}}; }

// Nothing to grant here: screen capture needs no permission on this desktop.
studio::HostTask<json::Value> DesktopStudio::fix_screen_access() { co_return json::Value{{"granted", true}}; }

// Ties a dialog that answers later to a waiting coroutine. A job posted to the window's loop
// carries the sending end of a one-time channel, and the coroutine waits on the other end without
// blocking the loop. The wait has no time limit, as the user may leave the dialog open.
studio::HostTask<json::Value> DesktopStudio::pick_file(studio::FilePick request) {
  constexpr std::string_view kNoAnswer = "The file dialog closed without an answer.";
  if (!file_dialog_) co_return std::unexpected(std::string(kNoAnswer));
  auto [answer, answered] = async::oneshot<json::Value>();
  FileDialogAsk ask{studio::file_dialog_kind(request.kind), parse_dialog_filters(request.filter)};
  // A refused post drops the job and its sender with it: that is no answer.
  (void)loop_->post([dialog = file_dialog_, ask = std::move(ask), answer = std::move(answer)]() mutable {
    // The sender moves into the dialog, which can answer long after this job has returned. If it
    // is dropped without sending, the wait below ends with the no-answer text.
    dialog(std::move(ask), std::move(answer));
  });
  auto waiting = answered.recv();
  auto got = co_await std::move(waiting);
  if (!got) co_return std::unexpected(std::string(kNoAnswer));
  co_return std::move(*got);
}

studio::HostTask<void> DesktopStudio::open_web_window(std::string title, std::string url) {
  if (!web_windows_) co_return std::unexpected(std::string("The window didn't open: this program has no windows here."));
  // The closure holds its own share of the web windows, so they are still there when the job runs.
  auto body = [windows = web_windows_, title = std::move(title), url = std::move(url)](StudioState&) {
    return windows->open(title, url);
  };
  co_return co_await window_call(*loop_, std::move(body));
}

}  // namespace corvalith::desktop

namespace corvalith::desktop {

// An ordinary blocking call, not a coroutine: it takes neither the shelf lock nor a window call,
// and so doesn't wait for a DesktopStudio::close under way. The window watch is detached before
// the closing starts.
bool close_studio_at_exit(const studio::StudioContext& context, studio::ExitDeadlines deadlines) {
  detach_window_watch();
  return studio::close_studio_at_exit(context, deadlines);
}

}  // namespace corvalith::desktop
