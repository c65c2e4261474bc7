/*
 * Checks the Studio shortcuts from key text to Studio host call. The first tests look at the
 * table, the handler and the push-to-hold key grammar by themselves, two of them against a private
 * X server with real grabs. The StudioKeys tests then run actions on a real scene collection
 * through a host that writes down the commands it gets, so most expectations are lists of calls in
 * order. Messages go either through a closed queue, which checks epochs and only logs failures, or
 * straight to the action, which returns its error.
 */
#include "apps/desktop/system/studio_keys.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include <fmt/format.h>

#include "apps/desktop/system/studio_key_actions.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/testing/show_testing.hpp"
#include "store/secrets/secret_store.hpp"
#include "studio/settings/shortcut_actions.hpp"
#include "studio/testing/stage_testing.hpp"

// Xlib's macros (Status, BadName...) come after every header of ours.
#include "apps/desktop/testing/xvfb.hpp"

#include <X11/keysym.h>

namespace corvalith::desktop {
namespace {

namespace cmd = studio::command;

// Five actions name four different chords. Ctrl+F9 and Ctrl+Shift+P are each shared by two
// actions, "CmdOrCtrl" reads as Ctrl here, and the repeated Ctrl+R counts once.
TEST(StudioKeyTable, EveryActionTakesItsChordsAndUnreadablePiecesComeBack) {
  const std::map<std::string, std::string> hotkeys{
      {"end_stream", "Ctrl+F9"},
      {"go_live", "CmdOrCtrl+Shift+L|Ctrl+F9|Nope+Nope"},
      {"record", "Ctrl+R|Ctrl+R|"},
      {"scene:Live", "Ctrl+Shift+P"},
      {"screenshot", "Ctrl+Shift+P"},
  };
  const auto bound = studio_key_table(hotkeys);
  ASSERT_EQ(bound.table.size(), 4u);
  EXPECT_EQ(bound.table.at(*parse_accelerator("Ctrl+Shift+L")), std::vector<std::string>{"go_live"});
  // The order within a chord comes from the map of hotkeys, which is walked by action name:
  // "end_stream" before "go_live".
  EXPECT_EQ(bound.table.at(*parse_accelerator("Ctrl+F9")), (std::vector<std::string>{"end_stream", "go_live"}));
  EXPECT_EQ(bound.table.at(*parse_accelerator("Ctrl+R")), std::vector<std::string>{"record"});
  EXPECT_EQ(bound.table.at(*parse_accelerator("Ctrl+Shift+P")),
            (std::vector<std::string>{"scene:Live", "screenshot"}));
  // The piece after the last bar of "Ctrl+R|Ctrl+R|" is empty and comes back as an empty text,
  // after the one from "go_live".
  EXPECT_EQ(bound.unusable, (std::vector<std::string>{"Nope+Nope", ""}));
}

// What the shortcut handler put on the queue, drained.
std::vector<std::string> sent(StudioKeyQueue& queue) {
  // Closing first is what lets the drain end: next() gives nullopt once the queue is empty. It
  // also means a queue can be read this way only after the last send, since later pushes are
  // ignored.
  queue.close();
  std::vector<std::string> out;
  async::Runtime runtime{async::RuntimeOptions{.workers = 1, .blocking_threads = 1}};
  // The queue and the list are parameters and not captures, so the coroutine's frame doesn't lean
  // on the lambda object; block_on keeps both alive until the drain is done.
  auto drain = [](StudioKeyQueue& q, std::vector<std::string>& into) -> async::Task<void> {
    while (auto p = co_await q.next()) into.push_back(fmt::format("{} {} {}", p->action, p->epoch, p->pressed ? "down" : "up"));
  };
  (void)async::block_on(runtime.executor(), drain(queue, out));
  return out;
}

// The settings check and the runner share one vocabulary.
TEST(StudioKeyTable, TheRunnerActsOnEveryNameTheSettingsAccept) {
  // Both lists are compared in order, so a name added to one has to be added at the same place in
  // the other.
  const auto names = plain_action_names();
  EXPECT_EQ(std::vector<std::string_view>(studio::kPlainShortcutActions.begin(), studio::kPlainShortcutActions.end()),
            names);
}

// What a save reports: the pieces no key reads first, then the chords another
// program holds; the rest is taken.
TEST(StudioKeyTable, RegisteringGivesBackWhatCouldntBeUsed) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  // The test's own X connection plays the other program. X refuses a second client the same key
  // and modifiers on the same window, so Ctrl+F9 can't be registered below.
  XGrabKey(x.display(), XKeysymToKeycode(x.display(), XK_F9), ControlMask, DefaultRootWindow(x.display()), False,
           GrabModeAsync, GrabModeAsync);
  // Xlib buffers requests; without this the grab might reach the server after the registration it
  // is meant to block.
  XSync(x.display(), False);
  auto shortcuts = GlobalShortcuts::open(x.name().c_str(), [](KeyChord, bool) {});
  ASSERT_TRUE(shortcuts) << shortcuts.error().message;
  const auto taken = register_studio_keys(
      **shortcuts, studio_key_table({{"end_stream", "Ctrl+F9"}, {"record", "Ctrl+F8|Nope+Nope"}}));
  // "end_stream" comes first by name, yet its chord is last: "Nope+Nope" was put in the list while
  // the table was read, and "Ctrl+F9" is added when registering fails.
  EXPECT_EQ(taken.unusable, (std::vector<std::string>{"Nope+Nope", "Ctrl+F9"}));
  ASSERT_EQ(taken.table.size(), 1u);
  EXPECT_TRUE((*shortcuts)->is_registered(*parse_accelerator("Ctrl+F8")));
  EXPECT_FALSE((*shortcuts)->is_registered(*parse_accelerator("Ctrl+F9")));
}

// The first F13 press starts the hold, and the repeat and Ctrl+F13 add no message. Letting go of
// F13 leaves Ctrl+F13 in the set, so the one "up" is sent only when that goes too.
TEST(StudioShortcutEvents, PushKeysAreHeldOnceAndPlainKeysActOnPressesOnly) {
  studio::StudioShortcutState state;
  StudioKeyQueue queue;
  const std::vector<std::string> talk{"push_to_talk:Mic"};
  send_studio_shortcut(state, queue, talk, "F13", true);
  send_studio_shortcut(state, queue, talk, "F13", true);  // key repeat
  send_studio_shortcut(state, queue, talk, "Ctrl+F13", true);
  send_studio_shortcut(state, queue, talk, "F13", false);
  send_studio_shortcut(state, queue, talk, "Ctrl+F13", false);
  // With no hold on record the release still goes out, which costs nothing when the key was up and
  // ends a hold that began unseen.
  send_studio_shortcut(state, queue, {"push_to_mute:Desk"}, "F14", false);  // no press seen since the start
  send_studio_shortcut(state, queue, {"record"}, "Ctrl+R", true);
  send_studio_shortcut(state, queue, {"record"}, "Ctrl+R", false);
  EXPECT_EQ(sent(queue), (std::vector<std::string>{"push_to_talk:Mic 0 down", "push_to_talk:Mic 0 up",
                                                   "push_to_mute:Desk 0 up", "record 0 down"}));
  // The last key-up has to remove the action's entry and not leave an empty set behind.
  EXPECT_TRUE(state.held.empty());
}

// Both keys are down at epoch 0 when the switch comes. Their key-ups are then found in
// force_released and swallowed, so the queue gets no "up" for either of them.
TEST(StudioShortcutEvents, ACollectionSwitchSwallowsTheKeyUpsOfWhatWasHeld) {
  studio::StudioShortcutState state;
  StudioKeyQueue queue;
  send_studio_shortcut(state, queue, {"push_to_talk:Mic"}, "F13", true);
  send_studio_shortcut(state, queue, {"push_show:Live\nBRB"}, "F2", true);
  // The switch: the holds end on the old stage and the epoch moves on.
  EXPECT_EQ(studio::take_held_shortcuts(&state), std::vector<std::string>{"push_to_talk:Mic"});
  send_studio_shortcut(state, queue, {"push_to_talk:Mic"}, "F13", false);
  send_studio_shortcut(state, queue, {"push_show:Live\nBRB"}, "F2", false);
  // A new press after the swallowed key-up is an ordinary first press again and carries the new
  // epoch, 1.
  send_studio_shortcut(state, queue, {"push_to_talk:Mic"}, "F13", true);
  EXPECT_EQ(sent(queue), (std::vector<std::string>{"push_to_talk:Mic 0 down", "push_show:Live\nBRB 0 down",
                                                   "push_to_talk:Mic 1 down"}));
}

// Letting go of the shortcuts doesn't move the epoch, so every message here is stamped 0 and still
// counts for the running Studio.
TEST(StudioShortcutEvents, LettingGoOfEveryKeyReleasesTheHolds) {
  studio::StudioShortcutState state;
  StudioKeyQueue queue;
  // One chord holding two actions: each gets its own hold and its own "down", in the order of the
  // list.
  send_studio_shortcut(state, queue, {"push_to_talk:Mic", "push_filter_on:Mic\nGate"}, "F13", true);
  release_all_held(state, queue);
  send_studio_shortcut(state, queue, {"push_to_talk:Mic"}, "F13", false);  // its key-up after the let-go
  // The filter key has no "up" of its own because "release_holds" covers the push-to-hold keys.
  // Push-to-talk has two: one from the let-go and one from the late key-up, which finds no hold
  // and is passed on.
  EXPECT_EQ(sent(queue),
            (std::vector<std::string>{"push_to_talk:Mic 0 down", "push_filter_on:Mic\nGate 0 down",
                                      "release_holds 0 up", "push_to_talk:Mic 0 up", "push_to_talk:Mic 0 up"}));
}

// Runs the whole way from a key event on the X server through the grab, the handler and the hold
// state to the queue.
TEST(StudioShortcutEvents, KeysPressedOnTheXServerReachTheQueue) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  const auto bound = studio_key_table({{"push_to_talk:Mic", "F7"}, {"record", "Ctrl+F8"}, {"scene:Live", "Ctrl+F8"}});
  studio::StudioShortcutState state;
  StudioKeyQueue queue;
  // Declared before the shortcuts so that everything the handler refers to outlives them, even
  // when an assertion leaves the test early.
  std::mutex m;
  std::condition_variable cv;
  int events = 0;
  auto shortcuts = GlobalShortcuts::open(x.name().c_str(), [&](KeyChord chord, bool pressed) {
    if (auto found = bound.table.find(chord); found != bound.table.end()) {
      send_studio_shortcut(state, queue, found->second, chord_text(chord), pressed);
    }
    const std::lock_guard lock(m);
    // Counted after the send, so a count of four means that all four events have already put their
    // messages on the queue.
    ++events;
    cv.notify_all();
  });
  ASSERT_TRUE(shortcuts) << shortcuts.error().message;
  for (const auto& [chord, actions] : bound.table) ASSERT_TRUE((*shortcuts)->register_chord(chord));
  x.press_chord({XK_F7});
  x.press_chord({XK_Control_L, XK_F8});
  {
    std::unique_lock lock(m);
    // Two chords, each pressed and let go, make four events. The five seconds are only a limit for
    // a server that doesn't deliver.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return events >= 4; }));
  }
  // The shortcuts go before the queue is closed and read, and before the state they send through.
  shortcuts->reset();
  // Four events give four messages, but not one each: the Ctrl+F8 press sends both of its actions
  // in name order, and its release sends none because neither is a push key.
  EXPECT_EQ(sent(queue), (std::vector<std::string>{"push_to_talk:Mic 0 down", "push_to_talk:Mic 0 up",
                                                   "record 0 down", "scene:Live 0 down"}));
}

// A key is a known prefix, then two parts that both have text. Only the first line feed splits, so
// "A\nB\nC" gives "A" and "B\nC"; a missing feed, an empty part, another letter case or a cut-off
// prefix gives no key.
TEST(PushHoldKeys, KeysAreReadByPrefixAndFirstLineFeed) {
  struct Case {
    std::string_view key;
    std::optional<engine::PushHoldKind> kind;
    std::string_view first, second;
  };
  const Case cases[] = {
      {"push_show:Main\nCam", engine::PushHoldKind::Show, "Main", "Cam"},
      {"push_filter_off:Mic\nGate", engine::PushHoldKind::FilterOff, "Mic", "Gate"},
      {"push_hide:A\nB\nC", engine::PushHoldKind::Hide, "A", "B\nC"},
      {"push_show:Main", std::nullopt, "", ""},
      {"push_show:\nCam", std::nullopt, "", ""},
      {"push_show:Main\n", std::nullopt, "", ""},
      {"Push_show:Main\nCam", std::nullopt, "", ""},
      {"push_filter_of:Mic\nGate", std::nullopt, "", ""},
      {"push_to_talk:Mic", std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    const auto key = parse_push_hold_key(c.key);
    // An assertion and not an expectation: the lines below read through both optionals, which is
    // valid only when the two agree.
    ASSERT_EQ(key.has_value(), c.kind.has_value()) << c.key;
    if (!key) continue;
    EXPECT_EQ(key->kind, *c.kind) << c.key;
    EXPECT_EQ(key->first, c.first) << c.key;
    EXPECT_EQ(key->second, c.second) << c.key;
  }
}

// Live shows Cam (1) and BRB (2, hidden); Mic has an enabled Gate and no push
// setting of its own.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Cam","settings":{"width":64,"height":36}},
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"BRB","settings":{"width":64,"height":36}},
  {"id":"pulse_input_capture","name":"Mic","volume":0.5,"muted":true,
   "filters":[{"id":"noise_gate_filter","versioned_id":"noise_gate_filter","name":"Gate","enabled":true,"settings":{}}]},
  {"id":"scene","name":"Live","settings":{"id_counter":3,"items":[{"id":1,"name":"Cam","visible":true},
    {"id":2,"name":"BRB","visible":false},{"id":3,"name":"Mic","visible":true}]}},
  {"id":"scene","name":"Intro","settings":{"items":[]}}],
  "current_program_scene":"Live","current_scene":"Live",
  "transitions":[],"current_transition":"Cut"})j";

// The Studio host calls the actions make, in order; the commands run on a real
// collection, reads are not listed.
class ScriptedHost : public show::testing::StageHost {
 public:
  using StageHost::StageHost;
  // Tests clear this between steps; setup calls made through the host can land here as well.
  std::vector<std::string> calls;
  // What preview_paused() answers. set_preview_paused() only writes its call down and leaves this
  // as it is, so a test sets it by hand.
  bool preview_is_paused = false;
  std::atomic<int> busy_put_backs = 0;  // put-backs refused as if the Studio were busy

  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override {
    const auto* item = std::get_if<cmd::HoldItem>(&command);
    // A HoldItem with no `shown` value is a put-back. The counter is reached only for those: set
    // to 2, it refuses two put-backs, and the third finds 0 and goes through. A refused one
    // returns before it is written to `calls`.
    if (item && !item->shown && busy_put_backs.fetch_sub(1) > 0) {
      co_return std::unexpected(std::string("The Studio is busy with another change."));
    }
    // Written before the command runs, so a command that the collection then refuses is in the
    // list too.
    if (auto name = written(command)) calls.push_back(*name);
    // Screenshots are the window's own work.
    if (std::holds_alternative<cmd::ShortcutScreenshot>(command) || std::holds_alternative<cmd::Screenshot>(command)) {
      co_return json::Value();
    }
    auto running = StageHost::run_command(std::move(command));
    co_return co_await std::move(running);
  }
  studio::HostTask<json::Value> set_recording(bool on) override { co_return note(fmt::format("recording {}", on)); }
  studio::HostTask<json::Value> set_recording_paused(bool p) override { co_return note(fmt::format("pause {}", p)); }
  studio::HostTask<json::Value> split_recording_file() override { co_return note("split"); }
  studio::HostTask<json::Value> add_chapter(std::string title) override { co_return note("chapter '" + title + "'"); }
  studio::HostTask<json::Value> set_replay_buffer(bool on) override { co_return note(fmt::format("replay {}", on)); }
  studio::HostTask<json::Value> save_replay_buffer() override { co_return note("save replay"); }
  studio::HostTask<json::Value> set_virtual_camera(bool on, std::optional<std::string>) override {
    co_return note(fmt::format("camera {}", on));
  }
  studio::HostTask<bool> preview_paused() override { co_return preview_is_paused; }
  studio::HostTask<void> set_preview_paused(bool paused) override {
    note(fmt::format("preview paused {}", paused));
    co_return studio::HostResult<void>{};
  }

 private:
  // Changes no state: after "recording true" the host still reports whatever `statistics` says, so
  // each test chooses what the next action reads.
  json::Value note(std::string call) {
    calls.push_back(std::move(call));
    return json::Value::object();
  }
  // The text the expectations compare. A command without a branch here, such as AddScene, gives
  // nullopt and stays out of the list, though it still runs.
  static std::optional<std::string> written(const studio::StudioCommand& c) {
    return std::visit(
        [](const auto& x) -> std::optional<std::string> {
          using C = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<C, cmd::SwitchScene>) return "switch " + x.scene;
          if constexpr (std::is_same_v<C, cmd::StudioModeTransition>) {
            return x.transition ? fmt::format("transition {} {}", x.transition->kind, x.transition->ms)
                                : std::string("transition");
          }
          if constexpr (std::is_same_v<C, cmd::SetStudioMode>) return fmt::format("studio mode {}", x.on);
          if constexpr (std::is_same_v<C, cmd::SwapScenes>) return "swap";
          if constexpr (std::is_same_v<C, cmd::FadeToBlack>) return "black";
          if constexpr (std::is_same_v<C, cmd::ShortcutScreenshot>) return "screenshot";
          if constexpr (std::is_same_v<C, cmd::Screenshot>) return "screenshot " + x.target.name;
          if constexpr (std::is_same_v<C, cmd::Undo>) return "undo";
          if constexpr (std::is_same_v<C, cmd::Redo>) return "redo";
          if constexpr (std::is_same_v<C, cmd::Media>) return "media " + x.source + " " + x.action.value_or("");
          if constexpr (std::is_same_v<C, cmd::EditSceneItem>) {
            // Anything other than Show is written as "hide", a Remove included.
            return fmt::format("item {} {} {}", x.scene, x.item, x.action == studio::ItemAction::Show ? "show" : "hide");
          }
          if constexpr (std::is_same_v<C, cmd::EditFilter>) {
            return fmt::format("filter {} {} {}", x.target.name, x.filter,
                               x.change == studio::FilterChange::Enable ? "on" : "off");
          }
          if constexpr (std::is_same_v<C, cmd::SetSourceAudio>) {
            // "(push)" marks a change kept out of the undo history, which tells a push key's mute
            // from that of the "mute:" toggle.
            return fmt::format("mute {} {}{}", x.source, x.patch.muted.value_or(false), x.skip_history ? " (push)" : "");
          }
          if constexpr (std::is_same_v<C, cmd::PushKey>) return fmt::format("push {} {}", x.source, x.pressed);
          if constexpr (std::is_same_v<C, cmd::HoldItem>) {
            // Three outcomes from one optional: true is "shown", false is "hidden", and no value
            // is "back", the end of the hold.
            return fmt::format("hold {} {} {}", x.scene, x.item, x.shown ? (*x.shown ? "shown" : "hidden") : "back");
          }
          if constexpr (std::is_same_v<C, cmd::HoldFilter>) {
            return fmt::format("hold {} {} {}", x.source, x.filter, x.enabled ? (*x.enabled ? "on" : "off") : "back");
          }
          if constexpr (std::is_same_v<C, cmd::StartVertical>) return "vertical " + x.scene;
          if constexpr (std::is_same_v<C, cmd::StopVertical>) return "vertical off";
          return std::nullopt;
        },
        static_cast<const studio::StudioCommandVariant&>(c));
  }
};

// An engine with the scripted host in its Studio slot and a published epoch that tests can move to
// stand for a rebuild.
class StudioKeys : public show::testing::ShowFixture {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<engine::testing::ManualClock>();
    ShowFixture::SetUp();
    host_ = std::make_shared<ScriptedHost>(kCollection);
    engine::set_studio_host(*engine_, host_);
    engine_->golive().ingest_address.set(std::string("rtmp://127.0.0.1:1935/live"));
    ASSERT_TRUE(engine_->secrets().set(engine::kIngestKeyEntry, "sk_main").has_value());
    // With these three off, the show keys are tested on the stream alone.
    core::ShowConfig bare;
    bare.discord = false;
    bare.alerts_on = false;
    bare.bot_on = false;
    configure(bare);
  }
  // Runs the queue's messages in order, to its close.
  void drain(std::vector<StudioKeyPress> presses) {
    // A fresh queue for each call, filled and closed before the runner starts, so the runner ends
    // by itself after the last message. What is held lives in the engine and carries over from one
    // call to the next.
    auto queue = std::make_shared<StudioKeyQueue>();
    for (auto& p : presses) queue->push(std::move(p));
    queue->close();
    run(run_studio_key_queue(queue, epoch_, engine_));
  }
  engine::EngineResult<void> act(std::string action, bool pressed = true) {
    // Goes round the queue with the current epoch, so the action isn't stale at the start and its
    // error comes back to the test.
    return run(run_studio_key_action({engine_, epoch_}, std::move(action), pressed, epoch_->load()));
  }
  // A copy of the stage's overrides, so a test can look at it while later commands change the
  // stage. With nothing to read the copy is empty.
  studio::TemporaryOverrides overrides() {
    auto held = host_->stage->overrides.read();
    return held ? **held : studio::TemporaryOverrides{};
  }
  // Starts at 3, which leaves 2 for a press from an older Studio and 4 for one after a rebuild.
  std::shared_ptr<std::atomic<std::uint64_t>> epoch_ = std::make_shared<std::atomic<std::uint64_t>>(3);
  engine::HeldTable& holds() { return engine_->held_items(); }
  std::shared_ptr<ScriptedHost> host_;
};

// The first go_live is dropped for its epoch, 2 against 3. The second has the right epoch but is a
// release, and go_live isn't a push key.
TEST_F(StudioKeys, TheShowKeysRunInOrderAndStalePressesAreDropped) {
  drain({{"go_live", 2, true}, {"go_live", 3, false}});  // an older Studio's press; a release
  EXPECT_FALSE(host_->streaming());
  // A name outside the vocabulary shares the queue with a good press and doesn't disturb it.
  drain({{"go_live", 3, true}, {"nothing_of_ours", 3, true}});
  EXPECT_TRUE(host_->streaming());
  drain({{"end_stream", 3, true}});
  EXPECT_FALSE(host_->streaming());
}

// All rows run on one host and one collection, so what a row changes is there for the next. That
// is why the vertical rows that expect no calls come before "vertical:show_preview", which turns
// the canvas on.
TEST_F(StudioKeys, EachActionMakesItsHostCalls) {
  struct Case {
    std::string action;
    std::string_view statistics;  // what the Studio reports before the press
    std::vector<std::string> calls;
  };
  // The reports vary on purpose: recording is read under "recording" or "record", and an "active"
  // that isn't the boolean true, such as "yes", or a null section counts as off. A start key for
  // something already running, or a stop key for something idle, makes no call.
  const std::vector<Case> cases = {
      {"record", R"({})", {"recording true"}},
      {"record", R"({"recording":{"active":true}})", {"recording false"}},
      {"start_record", R"({"recording":{"active":true}})", {}},
      {"stop_record", R"({})", {}},
      {"stop_record", R"({"record":{"active":true}})", {"recording false"}},
      {"pause_record", R"({"record":{"active":true}})", {"pause true"}},
      {"pause_record", R"({"record":{"active":true,"paused":true}})", {"pause false"}},
      {"unpause_record", R"({"record":{"active":true}})", {}},
      {"split_record", R"({})", {"split"}},
      {"chapter", R"({})", {"chapter ''"}},
      {"replay", R"({"replay":{"active":"yes"}})", {"replay true"}},
      {"stop_replay", R"({"replay":{"active":true}})", {"replay false"}},
      {"start_replay", R"({"replay":{"active":true}})", {}},
      {"save_replay", R"({})", {"save replay"}},
      {"virtualcam", R"({"virtualcam":{"active":true}})", {"camera false"}},
      {"start_virtualcam", R"({"virtualcam":null})", {"camera true"}},
      {"studio_mode", R"({})", {"studio mode true"}},
      {"transition", R"({})", {"transition"}},
      {"swap_scenes", R"({})", {"swap"}},
      {"fade_to_black", R"({})", {"black"}},
      {"screenshot", R"({})", {"screenshot"}},
      {"undo", R"({})", {"undo"}},
      {"redo", R"({})", {"redo"}},
      {"performance_mode", R"({})", {"preview paused true"}},
      {"performance_mode_off", R"({})", {"preview paused false"}},
      {"scene:Intro", R"({})", {"switch Intro"}},
      {"quick:1", R"({})", {"transition cut_transition 0"}},
      {"quick:3", R"({})", {}},
      {"quick:x", R"({})", {}},
      {"show:Live\nBRB", R"({})", {"item Live 2 show"}},
      {"hide:Live\nCam", R"({})", {"item Live 1 hide"}},
      {"hide:Live\nNobody", R"({})", {}},
      {"show:Live", R"({})", {}},
      {"filter:Mic\nGate", R"({})", {"filter Mic Gate off"}},
      {"screenshot:Cam", R"({})", {"screenshot Cam"}},
      {"media_restart:Cam", R"({})", {"media Cam restart"}},
      {"media_rewind:Cam", R"({})", {}},
      {"mute:Mic", R"({})", {"mute Mic false"}},
      {"vertical:screenshot", R"({})", {}},
      {"vertical:toggle_preview", R"({"stream":{"active":true}})", {}},
      {"vertical:hide_preview", R"({})", {}},
      {"vertical:show_preview", R"({})", {"vertical Vertical"}},
      {"record_everything", R"({})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // Both are set anew for each row, so its list holds only the calls of its own press.
    host_->statistics = studio::testing::parse(c.statistics);
    host_->calls.clear();
    // A failure the Studio gives (no media engine in a test) is not what is checked here.
    (void)act(c.action);
    EXPECT_EQ(host_->calls, c.calls);
  }
}

// The name "Vertical" is taken, so the first try is refused and the second succeeds as "Vertical
// 2". Both are in the list because calls are written before they run.
TEST_F(StudioKeys, QuickTransitionsAndTheVerticalNamesFollowTheStudio) {
  // A scene of the main canvas has the name "Vertical" already.
  ASSERT_TRUE(run(host_->run_command(cmd::AddScene{"Vertical", false})));
  ASSERT_TRUE(act("vertical:show_preview"));
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"vertical Vertical", "vertical Vertical 2"}));
  // The canvas is on: the screenshot takes its scene, a toggle stops it.
  host_->calls.clear();
  // The canvas is on already, so this press adds no call; only the screenshot and the toggle show
  // up below.
  ASSERT_TRUE(act("vertical:show_preview"));
  ASSERT_TRUE(act("vertical:screenshot"));
  ASSERT_TRUE(act("vertical:toggle_preview"));
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"screenshot Vertical 2", "vertical off"}));

  // The Studio's state holds its first quick transition only: the others can't be read.
  ASSERT_TRUE(run(host_->run_command(cmd::SetQuickTransitions{studio::testing::parse(
      R"([{"kind":"swipe_transition","ms":700},{"kind":"fade_transition","ms":300}])")})));
  // Cleared afterwards, so that the list starts with the quick keys and not with the studio mode
  // change.
  ASSERT_TRUE(act("studio_mode"));
  host_->calls.clear();
  (void)act("quick:2");
  (void)act("quick:1");
  // The second of the two transitions is out of reach and makes no call; the first runs with the
  // kind and the 700 ms it was just given.
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"transition swipe_transition 700"}));
}

// Each press reads the current state and sends the opposite, so two presses return to the start.
// Gate begins enabled and goes off, then on; Mic begins muted and goes to false, then true.
TEST_F(StudioKeys, AFilterKeyTogglesAndAMuteKeyFlipsTheSource) {
  ASSERT_TRUE(act("filter:Mic\nGate"));
  ASSERT_TRUE(act("filter:Mic\nGate"));
  ASSERT_TRUE(act("mute:Mic"));
  ASSERT_TRUE(act("mute:Mic"));
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"filter Mic Gate off", "filter Mic Gate on", "mute Mic false",
                                                    "mute Mic true"}));
}

// A push key is two calls for each message: the key's state first, then the mute that follows from
// it. For push-to-talk, down means not muted and up means muted; push-to-mute is the other way
// round.
TEST_F(StudioKeys, PushToTalkUnmutesWhileHeld) {
  drain({{"push_to_talk:Mic", 3, true}});
  EXPECT_EQ(run(source_is_muted(*engine_, "Mic")), false);
  // The release mutes Mic and the push-to-mute press mutes it again, so the source stays muted
  // across the change of keys.
  drain({{"push_to_talk:Mic", 3, false}, {"push_to_mute:Mic", 3, true}});
  EXPECT_EQ(run(source_is_muted(*engine_, "Mic")), true);
  drain({{"push_to_mute:Mic", 3, false}});
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"push Mic true", "mute Mic false (push)", "push Mic false",
                                                    "mute Mic true (push)", "push Mic true", "mute Mic true (push)",
                                                    "push Mic false", "mute Mic false (push)"}));
}

// A hold is a temporary override beside the collection: BRB, item 2 of Live, is hidden and gets
// true, and the enabled Gate gets false. The release removes the override and the stored state
// shows again.
TEST_F(StudioKeys, PushToHoldKeysHoldWhileDownAndPutBackOnRelease) {
  drain({{"push_show:Live\nBRB", 3, true}, {"push_filter_off:Mic\nGate", 3, true}});
  auto held = overrides();
  EXPECT_EQ(held.item_visibility.at({"Live", 2}), true);
  EXPECT_EQ(held.filter_states.at({"Mic", "Gate"}), false);
  drain({{"push_show:Live\nBRB", 3, true}});  // already held: nothing more
  // The last release belongs to a key that wasn't down, so only two of the three make a "back"
  // call.
  drain({{"push_show:Live\nBRB", 3, false}, {"push_filter_off:Mic\nGate", 3, false}, {"push_hide:Live\nCam", 3, false}});
  EXPECT_TRUE(overrides().empty());
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"hold Live 2 shown", "hold Mic Gate off", "hold Live 2 back",
                                                    "hold Mic Gate back"}));
  // Gone from the scene: refused with the key's own sentence, nothing held.
  auto missing = act("push_hide:Live\nNobody");
  ASSERT_FALSE(missing);
  EXPECT_EQ(engine::to_text(missing.error()), "There is no \"Nobody\" in \"Live\" any more: set the key again.");
  missing = act("push_filter_on:Mic\nLoud");
  ASSERT_FALSE(missing);
  EXPECT_EQ(engine::to_text(missing.error()), "\"Mic\" has no filter \"Loud\" any more: set the key again.");
  // A refused press must not leave an entry behind, or the next press would take the key for one
  // already held.
  EXPECT_TRUE(holds().held.empty());
}

// A release has to win in the end even when the Studio is busy at that moment, or the item would
// stay shown after the key is up.
TEST_F(StudioKeys, APutBackTheStudioRefusesForAMomentIsTriedAgain) {
  drain({{"push_show:Live\nBRB", 3, true}});
  host_->busy_put_backs = 2;
  // The release is refused once here and waits as pending in the hold table.
  drain({{"push_show:Live\nBRB", 3, false}});
  // A retry a little later puts it back; the test only waits for it.
  for (int i = 0; i < 200 && !overrides().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(overrides().empty());
  {
    // The retry works on this table away from the test's thread, so the test takes the table's
    // lock to read it.
    const std::lock_guard guard(holds().lock);
    EXPECT_TRUE(holds().pending.empty());
  }
  // The item is gone by the release: nothing to put back, nothing waits.
  drain({{"push_hide:Live\nCam", 3, true}});
  // Removing Cam while its key is down leaves the hold with no item to go back to; the release
  // must then clear the entry and not retry for good.
  ASSERT_TRUE(run(host_->run_command(cmd::EditSceneItem{"Live", 1, studio::ItemAction::Remove})));
  drain({{"push_hide:Live\nCam", 3, false}});
  const std::lock_guard guard(holds().lock);
  EXPECT_TRUE(holds().pending.empty());
  EXPECT_TRUE(holds().held.empty());
}

// Holds end in two ways here: by one message for all of them, and by a new epoch that makes the
// old entry void.
TEST_F(StudioKeys, ReleaseHoldsPutsEveryHoldBackAndARebuildEndsOldHolds) {
  drain({{"push_hide:Live\nCam", 3, true}, {"push_filter_off:Mic\nGate", 3, true}, {"release_holds", 3, false}});
  EXPECT_TRUE(overrides().empty());
  EXPECT_TRUE(holds().held.empty());

  // Held, then the Studio is rebuilt: the old key-up never comes, and the next
  // press holds again rather than finding the old hold in force.
  drain({{"push_hide:Live\nCam", 3, true}});
  // Moving the published epoch is all the runner sees of a rebuild; the collection and the hold
  // table stay as they were.
  epoch_->store(4);
  host_->calls.clear();
  // The key-up still carries 3 and is dropped before it reaches the action, so no "back" call is
  // made. The press carries 4 and finds an entry from epoch 3, which doesn't count as held, so it
  // sends its hold again.
  drain({{"push_hide:Live\nCam", 3, false}, {"push_hide:Live\nCam", 4, true}});
  EXPECT_EQ(host_->calls, std::vector<std::string>{"hold Live 1 hidden"});
  // The entry is now stamped with the new epoch, so a repeat press or a release from this Studio
  // will match it.
  EXPECT_EQ(holds().held.at("push_hide:Live\nCam").epoch, 4u);
}

}  // namespace
}  // namespace corvalith::desktop
