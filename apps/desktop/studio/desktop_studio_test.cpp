// The engine drives the desktop's Studio host on a real GTK main loop under an
// Xvfb of the test's own: the Studio opens on a saved collection, records through
// the engine's client, refuses a collection switch while it records, and the file
// it wrote plays back whole (ffprobe).
#include "apps/desktop/studio/desktop_studio.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "apps/desktop/studio/session_marker_loop.hpp"
#include "camshare/camera_layout.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/log_redaction.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/library_change.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/outputs/outputs_guard.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/studio_host/reads/studio_status_view.hpp"
#include "engine/studio_host/outputs/studio_virtual_camera.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/services/built_services.hpp"
#include "studio/host/outputs/camera_system_testing.hpp"
#include "studio/services/virtual_camera.hpp"
#include "studio/session/session_note.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

#include <X11/Xatom.h>

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

// Builds a whole collection around one scene holding a single 320×180 colour source. The scene's
// name goes in at three places, twice as the current scene and once as the scene source itself,
// and they must agree for the Studio to open on it. The name is pasted into the JSON unescaped, so
// pass one without quotes or backslashes.
std::string collection(std::string_view scene) {
  return "{\"current_program_scene\":\"" + std::string(scene) + "\",\"current_scene\":\"" + std::string(scene) +
         "\",\"sources\":[{\"id\":\"color_source_v3\",\"versioned_id\":\"color_source_v3\",\"name\":\"Fill\","
         "\"settings\":{\"color\":4278190335,\"width\":320,\"height\":180}},"
         "{\"id\":\"scene\",\"versioned_id\":\"scene\",\"name\":\"" + std::string(scene) +
         "\",\"settings\":{\"id_counter\":1,\"items\":[{\"name\":\"Fill\",\"id\":1,\"visible\":true}]}}]}";
}

// Gives the short code when the error is an Action and otherwise the error's full text, so a
// comparison with a code simply fails on another kind of error, and EXPECT_EQ then prints what
// came instead.
std::string code_of(const engine::EngineError& e) {
  if (const auto* a = e.as<engine::EngineError::Action>()) return a->error.code;
  return engine::to_text(e);
}

using testing::played_seconds;
using testing::write_studio_file;

// Lends the tests its base's `engine_` and `runtime_`. The tests that only need a host call it
// directly and leave the engine's slot empty.
class DesktopStudioTest : public engine::testing::EngineTest {};

// The same calls are made on both sides of a recording: the guard passes while idle, refuses while
// recording and passes again after the stop. That pins each refusal on the recording and not on
// the set-up.
TEST_F(DesktopStudioTest, TheEngineRecordsThroughTheHostAndTheGuardHoldsTheCollection) {
  // Declared before everything that uses the display. Locals go in reverse order, so the Xvfb
  // outlasts the loop and the data folder of this test.
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());

  store::testing::TempFolder data;
  const auto recordings = data.path() / "recordings";
  auto library = store::default_library();
  // The second collection is listed from the start but isn't the current one. The Studio therefore
  // opens on "Opening", and the later change of `current` names an entry that has a file behind
  // it.
  library.collections.list.push_back(store::Entry{"second", "Second"});
  write_studio_file(data.path(), store::LibraryKind::Collections, "untitled", collection("Opening"));
  write_studio_file(data.path(), store::LibraryKind::Collections, "second", collection("Second act"));
  write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled",
                    R"({"width":320,"height":180,"fps":30,"record_format":"mkv",)"
                    R"("record_remux":false,"record_folder":")" + recordings.string() + "\"}");
  store::save_studio_library(data.path(), library);
  // Saving goes through a worker, so the files may not be on disk when the save call returns. The
  // Studio reads them when it opens, hence the wait of up to five seconds.
  ASSERT_TRUE(store::wait_for_saves(5s));

  auto& eng = *engine_;
  // Before the desktop attaches its Studio, the engine says where the Studio runs.
  auto early = run(engine::studio_set_recording(eng, true));
  ASSERT_FALSE(early);
  EXPECT_EQ(code_of(early.error()), "studio_unavailable");
  // Unlike the recording call, the status doesn't fail without a host; it answers with `available`
  // false.
  EXPECT_FALSE(run(engine::studio_status(eng)).available);

  auto loop = std::make_shared<GtkWindowLoop>();
  // Counted by the host's restart callback and read from the test's own steps, which run beside
  // the GTK loop, so the counter is atomic.
  std::atomic<int> restarts{0};
  engine::set_studio_host(eng, std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}}, nullptr,
                                                               [&restarts] { ++restarts; }));

  std::string failure;
  std::filesystem::path file;
  // The steps block and sleep while the host's work needs a turning GTK loop, so they run beside
  // it. `check` keeps the first failure as text and returns whether the condition held: a step
  // that later ones depend on returns early, the others let the session go on to its stop and
  // close. The text is asserted once the loop has ended.
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    auto host = engine::studio_host_or_unavailable(eng);
    if (!check(host.has_value(), "the host is in the engine's slot")) return;
    auto opened = run((*host)->ensure_open());
    if (!check(opened && opened->open, "open")) return;
    check(run(engine::studio_status(eng)).running, "the status view sees it running");
    // The baseline for the refusals below: with nothing running, the same kind of guard lets the
    // change through.
    check(run(engine::refuse_while_outputs_active(eng, "scene collections")).has_value(), "idle before recording");

    auto record = run(engine::studio_set_recording(eng, true));
    if (!check(record && record->is_object(), "record")) return;
    file = (*record)["file"].get<std::string>();
    // Recorded for two seconds by the Studio's own clock.
    for (int i = 0; i < 200; ++i) {
      // Asked up to 200 times, 50 ms apart, so about ten seconds at most. Running out isn't
      // reported here; a recording that came out too short shows in the played length checked at
      // the end.
      auto status = run((*host)->recording_status());
      if (status && status->is_object() && (*status)["seconds"].get<std::uint64_t>() >= 2) break;
      std::this_thread::sleep_for(50ms);
    }

    // `switch_collection` takes no name and goes by the saved library, so the new choice is saved
    // first. Both switches below, the refused one and the one that succeeds, then aim at "second".
    library.collections.current = "second";
    store::save_studio_library(data.path(), library);
    // This refusal comes from the engine, before the host is asked to switch. The host's own
    // refusal is tested separately below, since a caller could reach it without passing this
    // guard.
    auto guarded = run(engine::begin_library_change(eng, "collections", true));
    check(!guarded && code_of(guarded.error()) == "studio_busy", "the library change is refused while recording");
    if (!guarded) {
      const auto* a = guarded.error().as<engine::EngineError::Action>();
      check(a != nullptr && a->error.status == 409 &&
                a->error.message == "Stop streaming and recording before changing scene collections." &&
                a->error.hint == "Stop every active output first.",
            "the guard's texts");
    }
    // The Studio's own refusal, as the engine reads it.
    auto switched = run((*host)->switch_collection());
    // The host answers with its own error, which `describe_studio_error` turns into the engine's
    // form. Only then does it carry the same "studio_busy" code as the engine's guard. The error
    // is read only after `!switched`, as a result holding a value has none.
    check(!switched && code_of(engine::describe_studio_error(switched.error())) == "studio_busy",
          "the Studio refuses the switch itself");
    // The refused restart must not reach the shell either. The count of exactly 1 after the later,
    // accepted restart covers both attempts: a callback fired here would make it 2.
    auto restart = run((*host)->restart_program());
    check(!restart && restart.error() == "Stop streaming and recording before Corvalith opens again.",
          "no restart while recording");

    auto stopped = run(engine::studio_set_recording(eng, false));
    check(stopped.has_value(), "stop");
    // The answer is kept in `held` across the switch and reset only afterwards, so the change
    // spans the whole sequence of begin, switch and release.
    auto held = run(engine::begin_library_change(eng, "collections", true));
    check(held.has_value(), "the change may go on once nothing records");
    check(run((*host)->restart_program()).has_value() && restarts == 1, "the shell is asked to restart");
    auto now = run((*host)->switch_collection());
    check(now && now->open, "switched after the recording");
    if (held) held->reset();
    auto closed = run((*host)->close());
    check(closed && !closed->open, "closed");
  });
  loop->end();

  // Asserted before the file is looked at: after an early return `file` may still be empty, and
  // the first failed step says more than an unplayable path would.
  ASSERT_EQ(failure, "");
  // The recording ran until the Studio's clock showed 2 seconds. The lower bound of 1.5 leaves
  // room for the clock and the written pictures to differ a little.
  EXPECT_GT(played_seconds(file), 1.5);
  // The file held this scene's name from the start, so finding it again shows that neither the
  // switch nor the close wrote the first collection's scenes over it.
  EXPECT_NE(store::testing::read_all(store::studio_file_path(data.path(), store::LibraryKind::Collections, "second"))
                .find("\"Second act\""),
            std::string::npos);
}

// The Studio's other outputs, reached as a route or obs-websocket reaches them:
// the replay buffer keeps some seconds and its save plays back (ffprobe), and the
// session marker follows it; the virtual camera turns on and off, and the NDI
// output sends into the stand-in runtime until it is turned off.
TEST_F(DesktopStudioTest, TheReplayBufferCameraAndNdiOutputRunThroughTheHost) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  ::setenv("NDI_RUNTIME_DIR_V6", CORVALITH_FAKE_NDI_DIR, 1);
  // The section's name is shared by the whole process, and the process id keeps test runs side by
  // side from meeting in one section. It is set before the camera starts and put back after the
  // loop has ended.
  studio::set_camera_section_name_for_tests("Local\\CorvalithDesktopCameraTest" + std::to_string(::getpid()));

  store::testing::TempFolder data;
  const auto replays = data.path() / "replays";
  write_studio_file(data.path(), store::LibraryKind::Collections, "untitled", collection("Opening"));
  write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled",
                    R"({"width":320,"height":180,"fps":30,"replay_mb":0,"replay_seconds":5,)"
                    R"("record_folder":")" + replays.string() + "\"}");
  store::save_studio_library(data.path(), store::default_library());
  ASSERT_TRUE(store::wait_for_saves(5s));

  auto& eng = *engine_;
  auto loop = std::make_shared<GtkWindowLoop>();
  studio::testing::FakeCameraSystem camera_tools;
  camera_tools.install();
  auto desktop =
      std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {.studio = studio::built_studio_services()}});
  // Must come before the host goes into the engine's slot, because `desktop` is moved from on the
  // next line. From then on the test reaches the host through the slot, as the engine does.
  desktop->set_camera_system(camera_tools.system());
  engine::set_studio_host(eng, std::move(desktop));
  // Opens the same library file the environment variable points the host to. A process loads one
  // file once, so the counter read here is the one the host's sending moves. These assertions
  // stand before the marker task starts, so a failure leaves no task behind.
  void* ndi = ::dlopen(CORVALITH_FAKE_NDI_DIR "/libndi.so.6", RTLD_NOW);
  ASSERT_NE(ndi, nullptr);
  auto sent_frames = reinterpret_cast<int (*)()>(::dlsym(ndi, "fake_ndi_sent_frames"));
  ASSERT_NE(sent_frames, nullptr);

  // Runs on the engine's runtime beside the GTK loop and writes its note into the data folder, so
  // it is stopped and waited for before either goes away.
  auto marker = async::spawn_abortable(runtime_.executor(), "session marker",
                                       run_session_marker_loop(loop, data.path(), 20ms));
  // Waits up to 200 × 20 ms, four seconds, for the note to show the wanted state. A note that
  // can't be read yet counts as neither on nor off, so waiting for `false` also needs a note that
  // really says so.
  auto marked_replay = [&](bool on) {
    for (int i = 0; i < 200; ++i) {
      auto note = studio::read_session_note(studio::session_note_path(data.path()));
      if (note && note->replay == on) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  };

  std::string failure;
  std::optional<std::filesystem::path> replay;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    auto host = engine::studio_host_or_unavailable(eng);
    if (!check(host.has_value(), "the host is in the engine's slot")) return;
    // Asked before the Studio is even open, and with no buffer running it must be an error rather
    // than an empty success.
    auto saved_early = run(engine::studio_save_replay(eng));
    check(!saved_early, "no save while the buffer is off");
    if (!check(run((*host)->ensure_open()).has_value(), "open")) return;

    auto on = run(engine::studio_set_replay_buffer(eng, true));
    if (!check(on && *on == json::Value({{"active", true}}), "the replay buffer turns on")) return;
    check((*host)->output_flags().replay_buffer, "the output flags show the buffer");
    check(marked_replay(true), "the session marker shows the buffer");
    // The engine keeps some seconds before a save succeeds.
    bool saved = false;
    // The sleep comes first and the first 30 rounds only wait, so the earliest save is asked for
    // after 31 × 50 ms, about 1.5 seconds. From then on each round tries again until one is
    // accepted, and the loop stops there so that no second save is asked for.
    for (int i = 0; i < 200 && !saved; ++i) {
      std::this_thread::sleep_for(50ms);
      if (i >= 30) saved = run(engine::studio_save_replay(eng)).has_value();
    }
    check(saved, "the save is taken");
    // An accepted save doesn't mean a finished file. A file counts only once ffprobe finds a
    // playing time above zero, so one still being written is passed over and looked at again 50 ms
    // later.
    for (int i = 0; i < 200 && !replay; ++i) {
      std::error_code ec;
      // The error code keeps a folder that doesn't exist yet from throwing: the iterator is then
      // simply at its end and the round finds nothing.
      for (const auto& e : std::filesystem::directory_iterator(replays, ec)) {
        if (e.path().filename().string().starts_with("Replay ") && played_seconds(e.path()) > 0) replay = e.path();
      }
      if (!replay) std::this_thread::sleep_for(50ms);
    }
    auto off = run(engine::studio_set_replay_buffer(eng, false));
    check(off && *off == json::Value({{"active", false}}), "the replay buffer turns off");
    check(marked_replay(false), "the session marker lets the buffer go");

    // The leading space isn't trimmed away but refused, even though "Opening" exists. The next
    // call has a well-formed name with no source behind it and gets a different error, so the two
    // checks can't be mistaken for each other.
    auto bad = run(engine::studio_set_virtual_camera(eng, true, std::string(" Opening")));
    check(!bad && engine::to_text(bad.error()).find("name: 1 to 100 letters on one line.") != std::string::npos,
          "a bad camera source is the caller's error");
    auto unknown = run(engine::studio_set_virtual_camera(eng, true, std::string("Nowhere")));
    check(!unknown && code_of(unknown.error()) == "studio_no_source", "the camera shows only a source it has");
    auto camera = run(engine::studio_set_virtual_camera(eng, true, std::string("Opening")));
    check(camera && (*camera)["active"].get<bool>() && camera->contains("every_app"), "the camera turns on");
    // The set-up runs off the window's thread, then the running camera starts again.
    const json::Value set_up{{"every_app_possible", true}, {"every_app_on", true}, {"store", false}};
    // Asked while the camera is on. The answer and the read-back are compared whole with `set_up`,
    // so an extra or changed member in either fails the step.
    auto every_app = run(engine::studio_setup_virtual_camera(eng, true));
    check(every_app && *every_app == set_up, "the camera for every app is set up while the camera runs");
    auto read_back = run(engine::studio_virtual_camera_setup(eng));
    check(read_back && *read_back == set_up, "the set-up reads back");
    auto camera_off = run(engine::studio_set_virtual_camera(eng, false, std::nullopt));
    check(camera_off && *camera_off == json::Value({{"active", false}}), "the camera turns off");

    auto sending = run((*host)->set_ndi_output(true, "Corvalith Test"));
    check(sending && *sending == json::Value({{"active", true}, {"name", "Corvalith Test"}}), "NDI turns on");
    // Waits up to three seconds for three pictures and leaves as soon as they are there. The check
    // after it is still needed, because the loop also ends when time runs out.
    for (int i = 0; i < 300 && sent_frames() < 3; ++i) std::this_thread::sleep_for(10ms);
    check(sent_frames() >= 3, "NDI sends pictures");
    auto quiet = run((*host)->set_ndi_output(false, ""));
    check(quiet && *quiet == json::Value({{"active", false}, {"name", nullptr}}), "NDI turns off");
    // Read after the turn-off was answered, so no picture may follow. At 30 pictures a second, an
    // output still running would send about six in the 200 ms.
    const int after = sent_frames();
    std::this_thread::sleep_for(200ms);
    check(sent_frames() == after, "NDI stops sending");

    check(run((*host)->close()).has_value(), "closed");
  });
  // The marker uses the loop and the data folder, so it is aborted and given five seconds to
  // finish before the loop ends and the folder is removed.
  marker.abort();
  EXPECT_TRUE(marker.wait_until_finished(5000ms));
  loop->end();
  ::dlclose(ndi);
  studio::set_camera_section_name_for_tests(std::string(camshare::kDirectShowSection));

  ASSERT_EQ(failure, "");
  ASSERT_TRUE(replay);
  EXPECT_GT(played_seconds(*replay), 0.5);
}

// The reads of the settings pages answer from the open Studio, and the encoder
// panel's values must be texts.
TEST_F(DesktopStudioTest, TheSettingsReadsAnswerFromTheOpenStudio) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  auto loop = std::make_shared<GtkWindowLoop>();
  // No collection or profile is written here, so the Studio opens over an empty data folder, and
  // the host is called directly without the engine.
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});

  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    // The same read is made before and after opening: closed it must be an error with a hint for
    // the user, not an empty list.
    auto closed = run(host->monitoring_devices());
    check(!closed && closed.error() == "Start the Studio first.", "the devices need an open Studio");
    if (!check(run(host->ensure_open()).has_value(), "open")) return;
    auto devices = run(host->monitoring_devices());
    check(devices && (*devices)["devices"][0] == json::Value({{"name", "Default"}, {"id", "default"}}),
          "Default comes first");
    auto options = run(host->encoder_options("x264", json::Value({{"preset", "veryfast"}})));
    check(options && (*options)["values"] == json::Value({{"preset", "veryfast"}}) &&
              (*options)["options"].is_array(),
          "the encoder's options and the values given");
    // The number 2 is refused for its type, and the message names the key so that the caller finds
    // the value among several.
    auto bad = run(host->encoder_options("x264", json::Value({{"bframes", 2}})));
    check(!bad && bad.error() == "values: \"bframes\" must be text.", "a value that isn't text");
    // `front` is null because nothing has marked a window active on this fresh display; the next
    // test sets that mark and gets a name.
    auto apps = run(host->running_apps(true));
    check(apps && (*apps)["front"].is_null() && (*apps)["running"].is_array(), "the windows, none in front");
    check(run(host->close()).has_value(), "closed");
  });
  loop->end();
  ASSERT_EQ(failure, "");
}

// The program in front is the process of the window marked active; no window
// manager runs here, so the test marks it as one would.
TEST_F(DesktopStudioTest, TheProgramInFrontIsTheActiveWindowsProcess) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  Display* const d = gtk.x().display();
  const Window game = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 40, 40, 0, 0, 0);
  XStoreName(d, game, "game");
  XMapWindow(d, game);
  // X takes 32-bit property data as an array of C longs, which are 64 bits wide on 64-bit Linux.
  // The id is therefore held in an `unsigned long`; passing the address of a plain `pid_t` would
  // make Xlib read past it.
  const unsigned long pid = static_cast<unsigned long>(::getpid());
  XChangeProperty(d, game, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  // The mark sits on the root window and holds the id of the active one. From there the way leads
  // to that window's process id and on to the program's name.
  XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&game), 1);
  // Waits until the X server has handled the requests above; otherwise the host, asking over its
  // own connection, could look before the properties are set.
  XSync(d, False);

  store::testing::TempFolder data;
  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  std::optional<studio::HostResult<json::Value>> apps;
  testing::run_beside_gtk_main(*loop, [&] { apps = run(host->running_apps(false)); });
  loop->end();
  // Two layers: the optional is empty if the step never ran, and the result inside it may hold an
  // error.
  ASSERT_TRUE(apps && *apps);
  // The window carries this process's id, so the expected answer is the test program's own file
  // name and not the window's title, "game".
  EXPECT_EQ((**apps)["front"], std::filesystem::read_symlink("/proc/self/exe").filename().string());
}

// The shortcuts' screenshot is written into the recording folder; a shortcut's
// command stamped before the shortcuts' stamp moved on does nothing.
TEST_F(DesktopStudioTest, TheShortcutsScreenshotIsSavedAndAStaleShortcutCommandDoesNothing) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  // The test never creates this folder; the screenshot has to land there all the same.
  const auto shots = data.path() / "shots";
  write_studio_file(data.path(), store::LibraryKind::Collections, "untitled", collection("Opening"));
  write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled",
                    R"({"width":320,"height":180,"fps":30,"record_folder":")" + shots.string() + "\"}");
  store::save_studio_library(data.path(), store::default_library());
  ASSERT_TRUE(store::wait_for_saves(5s));
  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});

  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    auto closed = run(host->run_command(studio::command::ShortcutScreenshot{}));
    check(!closed && closed.error() == "Start the Studio first.", "no screenshot without a Studio");
    if (!check(run(host->ensure_open()).has_value(), "open")) return;
    auto shot = run(host->run_command(studio::command::ShortcutScreenshot{}));
    if (!check(shot && shot->is_object(), "the screenshot")) return;
    const std::filesystem::path file = (*shot)["file"].get<std::string>();
    check(file.parent_path() == shots && file.filename().string().starts_with("Screenshot "), "named in the folder");
    // A PNG begins with an 8-byte signature whose second to fourth bytes are the letters PNG,
    // hence `substr(1, 3)`. The size is tested first, so a file with no more than the signature
    // fails.
    const auto bytes = store::testing::read_all(file);
    check(bytes.size() > 8 && bytes.substr(1, 3) == "PNG", "a PNG file");

    // The two key commands differ only in their last value, the stamp. With 0 the command is
    // carried out and the Studio answers false; with 5 it is dropped and the answer is null. The
    // two answers must stay distinct, or a dropped key would look like a source without
    // push-to-talk.
    auto now = run(host->run_command(studio::command::PushKey{"Fill", false, true, 0}));
    check(now && *now == json::Value(false), "a key of now reaches the Studio: Fill has no push-to-talk");
    auto stale = run(host->run_command(studio::command::PushKey{"Fill", false, true, 5}));
    check(stale && stale->is_null(), "an old key is answered null");
    check(run(host->close()).has_value(), "closed");
  });
  loop->end();
  ASSERT_EQ(failure, "");
}

// Weighs load in megapixels a second, first for the saved profile, then for settings given in the
// call, and last for two inputs that are refused at different places: one by the engine, one by
// the Studio.
TEST_F(DesktopStudioTest, TheEncodeBudgetWeighsTheSavedSettingsOrTheAskedOnes) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled",
                    R"({"width":1280,"height":720,"fps":60,"record_quality":"stream"})");
  store::save_studio_library(data.path(), store::default_library());
  ASSERT_TRUE(store::wait_for_saves(5s));
  auto& eng = *engine_;
  auto loop = std::make_shared<GtkWindowLoop>();
  engine::set_studio_host(eng, std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}}));

  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    // No collection needs to be open: the saved settings are weighed.
    auto saved = run(engine::studio_encode_budget(eng, std::nullopt));
    if (!check(saved && saved->is_object(), "the saved settings' budget")) return;
    // 1280 × 720 × 60 is 55,296,000 pixels a second, given as 55.0. The recording uses the
    // stream's encode, so it adds 0.0 instead of the same amount again.
    check((*saved)["stream_mpx"] == 55.0 && (*saved)["record_mpx"] == 0.0 && (*saved)["shared"] == true &&
              (*saved)["why_not_shared"].is_null() && (*saved)["replay"] == false && (*saved)["level"] == "ok",
          "1280x720 at 60, the recording on the stream's encode");
    // 1920 × 1080 × 30 is 62,208,000, given as 62.0. The saved profile's "stream" quality doesn't
    // carry over, so the recording has an encode of its own and costs another 62.0.
    auto asked = run(engine::studio_encode_budget(eng, json::Value({{"width", 1920}, {"height", 1080}, {"fps", 30}})));
    if (!check(asked && asked->is_object(), "the asked settings' budget")) return;
    check((*asked)["stream_mpx"] == 62.0 && (*asked)["record_mpx"] == 62.0 && (*asked)["shared"] == false &&
              (*asked)["why_not_shared"] == "the recording's quality isn't Same as stream",
          "the asked settings over the defaults, not over the saved ones");
    auto refused = run(engine::studio_encode_budget(eng, json::Value({{"fps", 29}})));
    check(!refused && engine::to_text(refused.error()) == "fps: 24, 25, 30, 48, 50, 60 or 120.", "the limits first");
    // Goes to the host directly, past the engine's checks, with a text where an object belongs.
    // The Studio must answer with an error that names the settings.
    auto unread = run((*engine::studio_host_or_unavailable(eng))->encode_budget(json::Value("1080p"), false, false));
    check(!unread && unread.error().starts_with("settings: "), "the Studio reads what it is asked to weigh");
  });
  loop->end();
  ASSERT_EQ(failure, "");
}

// The window's facts and this computer reach the engine: the budget answer then
// carries the plan's figures, and the report stays cached for go-live.
TEST_F(DesktopStudioTest, TheStreamOutputReportReachesTheEncodeBudget) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled",
                    R"({"width":1280,"height":720,"fps":60,"encoder":"software","record_quality":"stream",)"
                    R"("record_when_streaming":true,"replay_when_streaming":true})");
  store::save_studio_library(data.path(), store::default_library());
  ASSERT_TRUE(store::wait_for_saves(5s));
  auto& eng = *engine_;
  auto loop = std::make_shared<GtkWindowLoop>();
  // Kept as a `DesktopStudio` pointer besides being put in the slot, because the test asks the
  // host for its report and also goes through the engine for the budget.
  auto studio = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  engine::set_studio_host(eng, studio);

  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    auto report = run(studio->stream_output_info());
    if (!check(report && *report, "a report without an open Studio")) return;
    const auto& info = **report;
    // The recording shares the stream's encode, so the replay buffer is the one extra session, at
    // 55.296 megapixels a second. This figure isn't rounded, unlike the 55.0 in the budget answer,
    // and is compared exactly.
    check(info.stream_encoder == "obs_x264" && info.record_shares && info.extra_sessions == 1 &&
              info.extra_mpx == 1280.0 * 720 * 60 / 1'000'000 && !info.vertical_on && info.cores >= 1 &&
              info.host_sig.starts_with(info.os + "|cores="),
          "the recording on the stream's encode, the replay buffer apart");
    auto status = run(studio->outputs_status());
    check(status && !*status, "no output runs");

    auto budget = run(engine::studio_encode_budget(eng, std::nullopt));
    if (!check(budget && budget->is_object(), "the budget")) return;
    // The session figures depend on the machine the test runs on, so only their being numbers is
    // checked.
    check((*budget)["budget_source"] == "cpu_default" && (*budget)["max_sessions"].is_number() &&
              (*budget)["used_sessions"].is_number() && (*budget)["group_count"].is_number(),
          "the plan's figures beside the Studio's");
    // Compared whole with the report fetched directly before, so every field must come out the
    // same when the report is made again on the same computer.
    const auto cached = eng.golive().output_info.get();
    check(cached && *cached == info, "the report kept for go-live");
  });
  loop->end();
  ASSERT_EQ(failure, "");
}

// The log the page reads never shows a key, also when a line of it came from
// before the written log masked keys.
TEST(DesktopStudioLog, TheShownLogIsRedactedAndToppedUpFromTheOlderLog) {
  store::testing::TempFolder data;
  std::filesystem::create_directories(data.path() / "logs");
  // Three lines are asked for below and the newer log has two, so exactly one must come from this
  // older log, and it has to stand first.
  store::testing::write_plain(data.path() / "logs" / "corvalith.1.log", "older line\n");
  store::testing::write_plain(data.path() / "logs" / "corvalith.log",
                              "pushing rtmp://ingest.example/app/sk_9f8e7d6c\nthe key is abcdefgh12345678\n");
  async::Runtime runtime({.workers = 1});
  DesktopStudio host(std::make_shared<async::HeadlessWindowLoop>(), studio::StudioContext{data.path(), {}});
  auto shown = async::block_on(runtime.executor(), host.read_log(3));
  ASSERT_TRUE(shown && *shown);
  const std::string mask(base::kLogMask);
  // Only the last part of the address is masked, while the server and path stay readable; in the
  // second line the words before the key stay too.
  EXPECT_EQ((**shown)["lines"], json::Value({"older line", "pushing rtmp://ingest.example/app/" + mask,
                                             "the key is " + mask}));
  // The older log is still there, yet the read must fail: it only fills up a short log and doesn't
  // stand in for the current one.
  std::filesystem::remove(data.path() / "logs" / "corvalith.log");
  auto missing = async::block_on(runtime.executor(), host.read_log(3));
  ASSERT_TRUE(missing);
  ASSERT_FALSE(*missing);
  EXPECT_TRUE(missing->error().starts_with("The log can't be read: "));
}

// The kinds are read without the window: a host whose window never runs a task
// still answers them, and a kind the catalogue lacks is named, in any letter case.
TEST(DesktopStudioKinds, OptionsAndDefaultsAnswerWithoutTheWindow) {
  store::testing::TempFolder data;
  async::Runtime runtime({.workers = 1});
  DesktopStudio host(std::make_shared<async::HeadlessWindowLoop>(), studio::StudioContext{data.path(), {}});
  auto defaults = async::block_on(runtime.executor(), host.kind_defaults("gain_filter"));
  ASSERT_TRUE(defaults && *defaults);
  // Compared as text because the written form matters here: the default has to read 0.0, not 0.
  EXPECT_EQ(json::value_to_text(**defaults), R"({"db":0.0})");
  auto options = async::block_on(runtime.executor(), host.kind_options("color_source_v3"));
  ASSERT_TRUE(options && *options);
  ASSERT_TRUE((**options).is_array());
  EXPECT_FALSE((**options).empty());
  // Reading `error()` of a result that holds a value isn't allowed, so an unexpected answer
  // becomes the word "answered" and shows up plainly in the failed comparison.
  const auto refusal = [](const auto& answer) { return answer.has_value() ? std::string("answered") : answer.error(); };
  for (const std::string kind : {"Color_source_v3", "", "scene"}) {
    const std::string missing = "Corvalith's own engine doesn't run \"" + kind + "\" yet.";
    auto no_defaults = async::block_on(runtime.executor(), host.kind_defaults(kind));
    ASSERT_TRUE(no_defaults);
    EXPECT_EQ(refusal(*no_defaults), missing) << kind;
    // For "scene" only the refusal of defaults is pinned; the test says nothing about its options.
    if (kind == "scene") continue;
    auto no_options = async::block_on(runtime.executor(), host.kind_options(kind));
    ASSERT_TRUE(no_options);
    EXPECT_EQ(refusal(*no_options), missing) << kind;
  }
}

}  // namespace
}  // namespace corvalith::desktop
