#include "apps/desktop/start/desktop_run.hpp"

#include <fmt/ranges.h>
#include <gtk/gtk.h>
#include <linux/close_range.h>
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <variant>

#include "apps/desktop/crash/crash_hook.hpp"
#include "apps/desktop/crash/crash_reports.hpp"
#include "apps/desktop/start/app_context.hpp"
#include "apps/desktop/start/desktop_start.hpp"
#include "apps/desktop/start/launch_options.hpp"
#include "apps/desktop/start/liveness_watchdog.hpp"
#include "apps/desktop/start/log_files.hpp"
#include "apps/desktop/start/quit_signals.hpp"
#include "apps/desktop/start/single_instance.hpp"
#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/studio/session_marker_loop.hpp"
#include "apps/desktop/studio/studio_tick_loop.hpp"
#include "apps/desktop/system/deep_link.hpp"
#include "apps/desktop/system/desktop_entries.hpp"
#include "apps/desktop/system/desktop_files.hpp"
#include "apps/desktop/system/global_shortcuts.hpp"
#include "apps/desktop/system/hotkey_capture.hpp"
#include "apps/desktop/system/panic_hotkey.hpp"
#include "apps/desktop/system/studio_keys.hpp"
#include "apps/desktop/tray/notice_relay.hpp"
#include "apps/desktop/tray/tray_host.hpp"
#include "apps/desktop/tray/tray_icon.hpp"
#include "apps/desktop/update/update_check.hpp"
#include "apps/desktop/update/update_tasks.hpp"
#include "apps/desktop/window/gtk_window_loop.hpp"
#include "apps/desktop/window/main_window.hpp"
#include "apps/desktop/window/web_context.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/text/whitespace.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/alerts/test_alert.hpp"
#include "engine/chat/panic_mode.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/running_marker.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/tasks/studio_host_attach.hpp"
#include "engine/updates/update_state.hpp"
#include "studio/kinds/kind_defaults.hpp"
#include "studio/lifecycle/held_shortcuts.hpp"
#include "studio/lifecycle/studio_saves.hpp"
#include "studio/services/built_services.hpp"
#include "studio/session/session_note.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith"};

async::Task<void> test_alert_from_tray(engine::EngineRef engine) {
  auto sent = co_await engine::send_test_alert(std::move(engine), "follow", std::nullopt);
  (void)sent;
}

// What the window's thread and the other threads share for the run.
struct Shell : TrayActions {
  async::Runtime* runtime = nullptr;
  engine::EngineRef engine;
  std::optional<DesktopState> state;
  PendingDeepLink pending;
  RecentLinks recent;
  std::unique_ptr<GlobalShortcuts> shortcuts;
  std::atomic<bool> quitting{false};
  // Copied from the settings by the settings sync.
  bool close_to_tray = true;
  bool tray_icon_present = false;
  std::optional<bool> launch_at_login_applied;
  std::optional<std::string> panic_hotkey_applied;
  PanicHotkeySlot panic_hotkey;
  // The Studio's shortcuts: its rebuilds move the key epoch on.
  studio::StudioShortcutState studio_key_state;
  std::shared_ptr<StudioKeyQueue> studio_keys = std::make_shared<StudioKeyQueue>();
  std::mutex studio_key_mutex;
  StudioKeyTable studio_key_table;  // under studio_key_mutex; registered on the window's thread
  // On the window's thread: the map last taken and the keys it couldn't use,
  // so a save and the settings watch register one map once.
  std::optional<std::map<std::string, std::string>> studio_hotkeys_applied;
  std::vector<std::string> studio_hotkeys_refused;
  // Set by the update restart: the program the run ends into.
  std::optional<std::filesystem::path> restart_into;

  bool engine_started() const override { return engine != nullptr; }
  void open_main_window() override { desktop::open_main_window(state ? &*state : nullptr, pending); }
  void start_test_alert() override {
    // A failure from the tray is silent: nothing is shown.
    if (engine) async::spawn(runtime->executor(), "test alert", test_alert_from_tray(engine));
  }
  void start_alert_pause_toggle() override {
    if (engine) async::spawn(runtime->executor(), "alert pause toggle", engine::toggle_alert_pause(engine));
  }
  void start_panic_toggle() override {
    if (engine) async::spawn(runtime->executor(), "panic toggle", engine::toggle_panic_mode(engine));
  }
  void ask_to_quit() override { request_quit(); }

  void request_quit() {
    if (!quitting.exchange(true)) gtk_main_quit();
  }
};

// Whether the window's loop and the runtime still take work; closed before
// either ends, so the watchdog never posts into a loop or runtime that is gone.
struct OpenGate {
  std::mutex mutex;
  bool open = true;
};

async::Task<void> run_beat(std::function<void()> beat) {
  beat();
  co_return;
}

// Runs `f` on the window's thread.
template <class F>
void post_to_window(F f) {
  auto* boxed = new F(std::move(f));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<F*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<F*>(data); });
}

// A later start's arguments, on the window's thread: the first deep link is
// delivered once (repeats within 2 s are dropped); without one, the window
// only comes up.
void on_second_instance(Shell& shell, const std::vector<std::string>& args) {
  const auto link = first_deep_link(args);
  if (!link) {
    shell.open_main_window();
    return;
  }
  if (!shell.recent.note(*link, RecentLinks::Clock::now())) return;
  shell.pending.set(*link);
  shell.open_main_window();
  if (main_window_exists()) {
    // The page asks the user before a link installs or changes anything.
    run_in_main_window(deep_link_event_script(*link));
    shell.pending.clear();
    base::log_info(kLog, "a deep link was handed to the page");
  }
}

// The program's own start page, with the reason written over its text.
void show_start_failure(const AppContext& context, const std::string& reason, const std::filesystem::path& data_dir) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Corvalith");
  gtk_window_set_default_size(GTK_WINDOW(window), 520, 220);
  GtkWidget* view = webkit_web_view_new_with_context(web_context(data_dir));
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
  WebKitUserScript* script =
      webkit_user_script_new(start_failure_script(reason).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  const auto page = context.assets.find("/index.html");
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page == context.assets.end() ? "" : page->second.c_str(), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
}

// Every window's icon: the program's, at each size it is built in, so the
// desktop picks the one it shows; the context's default icon when they can't
// be read. The icon theme also searches the program's own icon folder.
void set_window_icons(const AppContext& context) {
  if (const auto icons = program_icon_folder(own_program_path())) {
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), icons->c_str());
  }
  GList* list = nullptr;
  for (const IconPicture& picture : icon_pictures()) {
    std::string why;
    if (GdkPixbuf* p = picture_from_png(picture.png, why)) list = g_list_append(list, p);
  }
  if (list != nullptr) {
    gtk_window_set_default_icon_list(list);
    g_list_free_full(list, g_object_unref);
  } else if (context.default_icon != nullptr) {
    gtk_window_set_default_icon(context.default_icon);
  }
}

// The quit sequence after the Studio's close: the engine shut down, and the running
// marker removed only when the Studio closed cleanly, so that the next start reports
// a close that didn't finish.
void quit_sequence(Shell& shell, bool studio_closed_cleanly) {
  if (shell.engine) engine::engine_shutdown(*shell.engine);
  if (studio_closed_cleanly) {
    if (shell.engine) engine::clear_running_marker(*shell.engine);
  } else {
    base::log_warn(kLog, "clean quit markers preserved: Studio did not finish closing cleanly");
  }
  base::log_info(kLog, "the Studio closed");
}

// Carries the settings that act outside the engine into the desktop, every 2 s.
gboolean sync_desktop_settings(gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const auto app = shell.engine->settings().app();
  shell.close_to_tray = app.close_to_tray;
  if (shell.launch_at_login_applied != app.launch_at_login) {
    // A failed change is not retried until the setting changes again.
    shell.launch_at_login_applied = app.launch_at_login;
    if (auto set = set_launch_at_login(app.launch_at_login, own_program_path()); !set) {
      base::log_warn(kLog, "couldn't change launch at login error={}", set.error().message);
    }
  }
  // A text that failed isn't tried again until it changes.
  const std::string hotkey{base::trim(shell.engine->settings().read([](const auto& s) { return s.panic.hotkey; }))};
  if (shell.shortcuts && shell.panic_hotkey_applied != hotkey) {
    shell.panic_hotkey_applied = hotkey;
    shell.panic_hotkey.register_hotkey(*shell.shortcuts, hotkey);
  }
  return G_SOURCE_CONTINUE;
}

void register_show_window_shortcut(Shell& shell) {
  auto opened = GlobalShortcuts::open(nullptr, [&shell](KeyChord chord, bool pressed) {
    std::vector<std::string> actions;
    {
      const std::lock_guard lock(shell.studio_key_mutex);
      if (auto found = shell.studio_key_table.find(chord); found != shell.studio_key_table.end()) {
        actions = found->second;
      }
    }
    // A chord bound to Studio actions is only that.
    if (!actions.empty()) {
      send_studio_shortcut(shell.studio_key_state, *shell.studio_keys, actions, chord_text(chord), pressed);
      return;
    }
    if (!pressed) return;
    // The panic hotkey comes first, also when it is the show-window chord.
    if (shell.panic_hotkey.holds(chord)) {
      shell.start_panic_toggle();
    } else if (chord == parse_accelerator(kShowWindowShortcut)) {
      post_to_window([&shell] { shell.open_main_window(); });
    }
  });
  if (!opened) {
    base::log_warn(kLog, "couldn't register the show-window shortcut (another app may use it) error={}",
                   opened.error().message);
    return;
  }
  shell.shortcuts = std::move(*opened);
  if (auto r = shell.shortcuts->register_chord(*parse_accelerator(kShowWindowShortcut)); !r) {
    base::log_warn(kLog, "couldn't register the show-window shortcut (another app may use it) error={}",
                   r.error().message);
  }
}

// On the window's thread: the old Studio chords let go, the new ones taken
// (a chord the show-window shortcut or the panic hotkey holds stays theirs).
// Answers the key texts that couldn't be used: unreadable, or refused by the
// system (another app holds them).
std::vector<std::string> apply_studio_hotkeys(Shell& shell, const std::map<std::string, std::string>& hotkeys) {
  if (!shell.shortcuts) return {};
  if (shell.studio_hotkeys_applied == hotkeys) return shell.studio_hotkeys_refused;
  auto bindings = studio_key_table(hotkeys);
  const auto show_window = parse_accelerator(kShowWindowShortcut);
  std::erase_if(bindings.table,
                [&](const auto& entry) { return entry.first == show_window || shell.panic_hotkey.holds(entry.first); });
  // Registration talks to the shortcuts' thread, whose handler takes the lock:
  // never under it.
  StudioKeyTable old;
  {
    const std::lock_guard lock(shell.studio_key_mutex);
    old = std::exchange(shell.studio_key_table, {});
  }
  // A key held now would never see its key-up under the new table.
  release_all_held(shell.studio_key_state, *shell.studio_keys);
  for (const auto& [chord, actions] : old) shell.shortcuts->unregister(chord);
  auto taken = register_studio_keys(*shell.shortcuts, std::move(bindings));
  {
    const std::lock_guard lock(shell.studio_key_mutex);
    shell.studio_key_table = std::move(taken.table);
  }
  shell.studio_hotkeys_applied = hotkeys;
  shell.studio_hotkeys_refused = taken.unusable;
  return std::move(taken.unusable);
}

// After a shortcut field's capture, on the window's thread: the show-window
// shortcut, the panic hotkey and the Studio's chords taken again.
void take_back_shortcuts(Shell& shell) {
  if (!shell.shortcuts) return;
  if (auto r = shell.shortcuts->register_chord(*parse_accelerator(kShowWindowShortcut)); !r) {
    base::log_warn(kLog, "couldn't register the show-window shortcut (another app may use it) error={}",
                   r.error().message);
  }
  if (shell.panic_hotkey_applied) shell.panic_hotkey.register_hotkey(*shell.shortcuts, *shell.panic_hotkey_applied);
  StudioKeyTable table;
  {
    const std::lock_guard lock(shell.studio_key_mutex);
    table = shell.studio_key_table;
  }
  for (const auto& [chord, actions] : table) {
    if (auto r = shell.shortcuts->register_chord(chord); !r) {
      base::log_warn(kLog, "couldn't register a Studio shortcut (another app may use it) key={} error={}",
                     chord_text(chord), r.error().message);
    }
  }
}

// Both ends on the window's thread, which owns the shortcuts, so they keep their order.
std::shared_ptr<HotkeyCapture> shortcut_capture(Shell& shell, async::Runtime& runtime) {
  return std::make_shared<HotkeyCapture>(
      runtime.executor(),
      HotkeyCaptureActions{.let_go =
                               [&shell] {
                                 post_to_window([&shell] {
                                   release_all_held(shell.studio_key_state, *shell.studio_keys);
                                   if (shell.shortcuts) shell.shortcuts->unregister_all();
                                 });
                               },
                           .take_back = [&shell] { post_to_window([&shell] { take_back_shortcuts(shell); }); }});
}

// The check loop only when a feed and a key are set; the install and restart
// workers always, woken by the page's requests. Each holds the engine, so each
// is one of the engine's tasks, which its shut-down ends.
void start_update_tasks(Shell& shell, async::Runtime& runtime) {
  const UpdateConfig config = update_config_from_environment();
  auto staging = std::make_shared<UpdateStagingSlot>();
  shell.engine->updates().set_download_page(config.download_page);
  if (updates_configured(config)) {
    shell.engine->tasks().keep(
        async::spawn_abortable(runtime.executor(), "update check", run_update_check_loop(shell.engine, config)));
  } else {
    base::log_info(kLog, "updates are not configured: no release feed or signing key is set");
  }
  shell.engine->tasks().keep(async::spawn_abortable(runtime.executor(), "update install",
                                                    run_update_install_worker(shell.engine, config, staging)));
  UpdateRestart restart{.install_dir = own_program_path().parent_path(),
                        .program_name = own_program_path().filename().string(),
                        .restart = [&shell](std::filesystem::path program) {
                          post_to_window([&shell, program = std::move(program)] {
                            shell.restart_into = program;
                            shell.request_quit();
                          });
                        }};
  shell.engine->tasks().keep(
      async::spawn_abortable(runtime.executor(), "update restart",
                             run_update_restart_worker(shell.engine, config, staging, std::move(restart))));
}

// The Studio's restart: the run ends as a quit does and the program starts
// again, a moment after the page has had its answer.
gboolean restart_after_pause(gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->restart_into = own_program_path();
  shell->request_quit();
  return G_SOURCE_REMOVE;
}

// The new release takes the process over; when it can't, the run just ends.
void restart_into(const std::filesystem::path& program) {
  const std::filesystem::path target = std::filesystem::exists(program) ? program : own_program_path();
  const std::string path = target.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  // The new run opens its own log and sockets; ours don't go with it.
  (void)::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(path.c_str(), argv);
  std::fprintf(stderr, "couldn't start the updated Corvalith: %s\n", std::strerror(errno));
}

}  // namespace

int run_desktop(const std::vector<std::string>& args) {
  // A console that went away (a closed pipe) must not end the program.
  ::signal(SIGPIPE, SIG_IGN);
  // Help, the version and mistakes are answered before anything is touched.
  auto command_line = read_command_line(args);
  if (const auto* early = std::get_if<EarlyExit>(&command_line)) {
    std::fputs(early->out.c_str(), stdout);
    std::fputs(early->err.c_str(), stderr);
    return early->status;
  }
  const LaunchOptions options = std::get<LaunchOptions>(std::move(command_line));
  const std::filesystem::path& data_dir = options.data.path;
  // One id everywhere: the windows' name and class match the desktop entry's.
  g_set_prgname(std::string(kAppIdentifier).c_str());
  int gtk_argc = 0;
  if (!gtk_init_check(&gtk_argc, nullptr)) {
    std::fprintf(stderr, "%s\n", kNoDisplayLine);
    return 1;
  }
  // After GTK's start, which sets the class from the capitalised name and
  // drops one set before it; windows take the class when they are made.
  gdk_set_program_class(std::string(kAppIdentifier).c_str());
  init_logging(data_dir);
  install_crash_hook([] { flush_log(file_log_sender()); });
  setup_crash_reports(data_dir);

  Shell shell;
  // From here on a quit signal ends the run cleanly, also while the engine starts.
  listen_for_quit_signals([&shell] { post_to_window([&shell] { shell.request_quit(); }); });
  if (options.link) {
    (void)shell.recent.note(*options.link, RecentLinks::Clock::now());
    shell.pending.set(*options.link);
  }

  // One program per data folder: a later start hands its arguments over and ends.
  std::unique_ptr<InstanceListener> listener;
  if (auto socket = instance_socket_path(data_dir)) {
    auto claim = claim_single_instance(*socket, args, [&shell](std::vector<std::string> forwarded) {
      post_to_window([&shell, forwarded = std::move(forwarded)] { on_second_instance(shell, forwarded); });
    });
    if (claim && std::holds_alternative<Forwarded>(*claim)) {
      base::log_info(kLog, "handed the start to the running Corvalith");
      flush_log(file_log_sender());
      return 0;
    }
    if (claim) {
      listener = std::move(std::get<std::unique_ptr<InstanceListener>>(*claim));
    } else {
      base::log_warn(kLog, "no single-instance forwarding error={}", claim.error().message);
    }
  } else {
    base::log_warn(kLog, "no single-instance forwarding error={}", socket.error().message);
  }

  if (auto registered = register_link_scheme(own_program_path()); !registered) {
    base::log_warn(kLog, "couldn't register the corvalith:// scheme error={}", registered.error().message);
  }

  auto context = build_on_context_thread([] { return build_app_context(builtin_assets()); });
  if (!context) {
    std::fprintf(stderr, "the application context panicked while it was made: %s\n", context.error().c_str());
    flush_log(file_log_sender());
    return kContextPanicStatus;
  }
  g_set_application_name(context->package.name.c_str());
  set_window_icons(*context);

  async::Runtime runtime;
  shell.runtime = &runtime;
  auto started = desktop_start(runtime, options.data, options.safe_mode_requested);
  std::string failure;
  if (started) {
    shell.engine = started->engine;
    shell.state = DesktopState{started->api_base, started->token, shell.engine};
    base::log_info(kLog, "the local server listens address={}", shell.state->api);
  } else {
    failure = started.error();
  }
  if (!shell.state) {
    base::log_error(kLog, "Corvalith couldn't start error={}", failure);
    show_start_failure(*context, failure, data_dir);
    flush_log(file_log_sender());
    runtime.shutdown();
    return 0;
  }

  shell.tray_icon_present = create_tray_icon(shell, {});
  if (!shell.tray_icon_present) base::log_warn(kLog, "no tray icon");
  if (const TrayHost host = find_tray_host(); !host.present) {
    base::log_warn(kLog, "the desktop shows no tray: closing the window asks whether to quit reason={}", host.why);
  }
  set_main_window_close_handler([&shell] {
    if (!shell.close_to_tray || !shell.tray_icon_present) {
      shell.request_quit();
      return;
    }
    // A tray host may come or go while the program runs: asked at each close.
    if (const TrayHost host = find_tray_host(); host.present) {
      hide_main_window();
    } else {
      base::log_info(kLog, "the window can't go to the tray: asking whether to quit reason={}", host.why);
      ask_quit_or_minimize([&shell] { shell.request_quit(); });
    }
  });
  register_show_window_shortcut(shell);
  sync_desktop_settings(&shell);
  g_timeout_add_seconds(2, &sync_desktop_settings, &shell);
  // It waits on the engine's bus: one of the engine's tasks, ended by its shut-down.
  shell.engine->tasks().keep(
      async::spawn_abortable(runtime.executor(), "notice relay", run_notice_relay(shell.engine, [](std::string text) {
                               post_to_window([text = std::move(text)] {
                                 if (!main_window_visible()) show_system_notification(text);
                               });
                             })));
  auto gate = std::make_shared<OpenGate>();
  (void)start_liveness_watchdog({.post_to_window =
                                     [gate](std::function<void()> beat) {
                                       const std::lock_guard lock(gate->mutex);
                                       if (!gate->open) return false;
                                       post_to_window(std::move(beat));
                                       return true;
                                     },
                                 .spawn_on_runtime =
                                     [gate, executor = runtime.executor()](std::function<void()> beat) {
                                       const std::lock_guard lock(gate->mutex);
                                       if (gate->open) async::spawn(executor, "heartbeat", run_beat(std::move(beat)));
                                     }});
  start_update_tasks(shell, runtime);
  // The built-in Studio lives on this thread; the engine, the local server and
  // the obs-websocket server reach it through its host.
  auto studio_loop = std::make_shared<GtkWindowLoop>();
  const studio::StudioContext studio_context{
      data_dir,
      {.kinds = std::make_shared<const studio::StudioKindCatalogue>(), .studio = studio::built_studio_services()},
      &shell.studio_key_state};
  auto previous_session = std::make_shared<studio::RecoverySlot>();
  studio::take_left_session_note(data_dir, *previous_session);
  auto restart = [&shell] { g_timeout_add(400, &restart_after_pause, &shell); };
  auto studio_host = std::make_shared<DesktopStudio>(studio_loop, studio_context, previous_session, restart);
  studio_host->set_hotkey_capture(shortcut_capture(shell, runtime));
  studio_host->set_shortcut_registrar(
      [&shell](const std::map<std::string, std::string>& hotkeys) { return apply_studio_hotkeys(shell, hotkeys); });
  // Encoder settings left on trial when Corvalith last closed reach the Studio first.
  engine::attach_studio_host(shell.engine, std::move(studio_host));
  shell.engine->tasks().keep(
      async::spawn_abortable(runtime.executor(), "session marker", run_session_marker_loop(studio_loop, data_dir)));
  shell.engine->tasks().keep(async::spawn_abortable(runtime.executor(), "studio tick", run_studio_tick(studio_loop)));
  shell.engine->tasks().keep(
      async::spawn_abortable(runtime.executor(), "studio shortcuts",
                             run_studio_key_queue(shell.studio_keys, shell.studio_key_state.published, shell.engine)));
  shell.engine->tasks().keep(async::spawn_abortable(
      runtime.executor(), "studio shortcut keys", run_studio_key_sync(shell.engine, [&shell](auto hotkeys) {
        post_to_window([&shell, hotkeys = std::move(hotkeys)] { (void)apply_studio_hotkeys(shell, hotkeys); });
      })));
  if (!options.start_hidden) shell.open_main_window();

  gtk_main();
  // Studio calls still waiting are answered "The window closed."; a Studio left
  // open closes as a close would.
  studio_loop->end();
  base::log_info(kLog, "Corvalith quitting");
  studio::finish_session_marker();
  const bool studio_closed_cleanly = desktop::close_studio_at_exit(studio_context);
  {
    const std::lock_guard lock(gate->mutex);
    gate->open = false;
  }

  shell.shortcuts.reset();
  destroy_main_window();
  listener.reset();
  quit_sequence(shell, studio_closed_cleanly);
  if (shell.restart_into) base::log_info(kLog, "restarting into the program path={}", shell.restart_into->string());
  flush_log(file_log_sender());
  runtime.shutdown();
  // The engine is freed (and its database closed) while the runtime it holds an
  // executor of still exists.
  shell.state.reset();
  shell.engine.reset();
  if (shell.restart_into) restart_into(*shell.restart_into);
  return 0;
}

}  // namespace corvalith::desktop
