/*
 * Keeps the program's one GTK window and its WebKit view in a single static record that the signal
 * handlers and the public functions share. Opening fills that record, connects the handlers and
 * only then loads the page, because the policy handler builds its guard from the stored address.
 * Configure and state events keep the size and place up to date, and these are written out at a
 * close request and again before the window is destroyed. The destroy handler clears the window
 * and view pointers, which is how the other functions learn that there is no window.
 */
#include "apps/desktop/window/main_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "apps/desktop/window/browser_job.hpp"
#include "apps/desktop/window/navigation_guard.hpp"
#include "apps/desktop/window/view_tracking.hpp"
#include "apps/desktop/window/web_context.hpp"
#include "apps/desktop/window/window_failure.hpp"
#include "apps/desktop/window/window_state.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "engine/addresses.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith"};
// Positive numbers, since GTK's own answers, such as the one for closing the dialog, are negative.
constexpr int kMinimizeAnswer = 1;
constexpr int kQuitAnswer = 2;

struct Window {
  GtkWidget* window = nullptr;
  GtkWidget* asking = nullptr;  // the quit-or-minimize question, while it is open
  WebKitWebView* view = nullptr;
  std::string api;
  bool loaded = false;
  std::function<void()> on_close;
  engine::EngineRef engine;
  WindowState remembered;
  std::optional<std::filesystem::path> state_path;
};

Window& main() {
  static Window w;
  return w;
}

void refuse(WebKitPolicyDecision* decision, std::string_view target) {
  const auto scheme_end = target.find(':');
  const auto scheme = target.substr(0, scheme_end == std::string_view::npos ? 0 : scheme_end);
  if (scheme == "http" || scheme == "https") open_url_in_browser(std::string(target), main().engine);
  webkit_policy_decision_ignore(decision);
}

// Two checks: every navigation (frames included) stays on the local server
// or goes to the browser; the window's own document, once its response is
// in, must be one of the app's pages.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  const NavigationGuard guard(main().api);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // FALSE leaves the decision to WebKit's default handling, so frames and subresources pass this
    // stage untouched.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    const std::string_view target = uri ? uri : "";
    // This catches what the navigation stage lets through: a top-frame move to "/o/abc/" is on the
    // server and gets that far, but it isn't under "/app/", so its response is dropped here and
    // the address opens in the browser.
    if (guard.decide(target) == Navigation::Allow) return FALSE;
    refuse(decision, target);
    return TRUE;
  }
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view target = uri ? uri : "";
  // A new window is never made: what it would show goes to the browser.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !guard.on_the_server(target)) {
    refuse(decision, target);
    return TRUE;
  }
  webkit_policy_decision_use(decision);
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) main().loaded = true;
  if (event == WEBKIT_LOAD_STARTED) main().loaded = false;
}

// The normal size and place are kept while the window is maximized or full
// screen, so that leaving those states puts it back where it was.
gboolean on_configure(GtkWidget* widget, GdkEvent* event, gpointer) {
  const auto& c = event->configure;
  main_window_configured(c.x, c.y, c.width, c.height);
  WindowState& r = main().remembered;
  if (!r.maximized && !r.fullscreen) {
    // Asked of GTK rather than taken from the event, because these are the values that
    // gtk_window_move and gtk_window_resize take back when the window is next opened.
    gtk_window_get_position(GTK_WINDOW(widget), &r.x, &r.y);
    gtk_window_get_size(GTK_WINDOW(widget), &r.width, &r.height);
  }
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer) {
  if ((event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0) {
    main_window_maximized_changed();
  }
  // A minimised window stays mapped for GTK: its views are hidden as for a hidden window.
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0) {
    main_window_shown((event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) == 0);
  }
  // The new state holds all the flags, not just the changed ones, so both can be read on each
  // event.
  main().remembered.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  main().remembered.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

void remember_window_state() {
  const Window& w = main();
  // Needs the window pointer, so it has to run before the window is destroyed. A width of zero or
  // less is no size to restore and isn't written.
  if (w.window != nullptr && w.state_path && w.remembered.width > 0) save_window_state(*w.state_path, w.remembered);
}

gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer) {
  remember_window_state();
  // The close itself is always refused: the handler hides or quits.
  if (main().on_close) {
    main().on_close();
  } else {
    gtk_widget_hide(widget);
  }
  // TRUE stops GTK's default handler, which would destroy the window and the page in it.
  return TRUE;
}

void on_scale_factor(GObject* window, GParamSpec*, gpointer) {
  main_window_scale_changed(static_cast<double>(std::max(gtk_widget_get_scale_factor(GTK_WIDGET(window)), 1)));
}
void on_map(GtkWidget*, gpointer) { main_window_shown(true); }
void on_unmap(GtkWidget*, gpointer) { main_window_shown(false); }

void on_destroy(GtkWidget*, gpointer) {
  main().window = nullptr;
  main().view = nullptr;
  main().loaded = false;
}

void on_close_choice(GtkDialog* dialog, int answer, gpointer data) {
  // Copied because the original belongs to the signal handler, which goes away with the dialog
  // destroyed below.
  const std::function<void()> quit = *static_cast<std::function<void()>*>(data);
  main().asking = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Anything but Quit minimizes, so closing the question with Escape doesn't end the program.
  if (answer == kQuitAnswer) {
    quit();
    return;
  }
  if (main().window != nullptr) gtk_window_iconify(GTK_WINDOW(main().window));
  base::log_info(kLog, "the window was minimized: there is no tray to keep it in");
}

}  // namespace

std::string page_globals_script(std::string_view api, std::string_view token) {
  // The address check is the page's own guard on top of the script's allow
  // list: the token is for "/app/" pages, never for anything else the
  // server shows.
  const std::string app = std::string(api) + "/app/";
  // Both values go in as JSON texts, which are quoted and escaped: a token a"b becomes "a\"b" and
  // can't end the literal early. The slash that closes "/app/" matters in the comparison, as
  // without it "/application/" would match too.
  return "if ((location.origin + location.pathname).startsWith(" + json::to_text(app) +
         ")) { window.__CORVALITH__ = Object.freeze({ api: " + json::to_text(std::string(api)) +
         ", token: " + json::to_text(std::string(token)) + ", desktop: true, views: true }); }";
}

std::string main_window_address(std::string_view api, const std::optional<std::string>& link) {
  return std::string(api) + "/app/" + (link ? deep_link_route(*link) : std::string());
}

void open_main_window(const DesktopState* state, PendingDeepLink& pending) {
  Window& w = main();
  // An existing window is only brought back, whether it was hidden, minimized or behind others.
  // This works without a state, and the page isn't loaded again.
  if (w.window != nullptr) {
    gtk_window_deiconify(GTK_WINDOW(w.window));
    gtk_widget_show_all(w.window);
    gtk_window_present(GTK_WINDOW(w.window));
    return;
  }
  if (state == nullptr) return;
  const auto link = pending.get();
  const std::string address = main_window_address(state->api, link);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Match patterns carry no port: the script checks the whole address itself.
  const auto host_end = state->api.find('/', state->api.find("://") + 3);
  std::string host = state->api.substr(0, host_end);
  if (const auto colon = host.rfind(':'); colon != std::string::npos && colon > host.find("://")) host.resize(colon);
  const std::string pattern = host + "/app/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(page_globals_script(state->api, state->token).c_str(),
                                                    WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The content manager holds its own reference to the script, so ours is dropped.
  webkit_user_script_unref(script);
  // Before any page script runs, the base prototype is frozen: no page can add to it or change it.
  WebKitUserScript* freeze =
      webkit_user_script_new("Object.freeze(Object.prototype);", WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, freeze);
  webkit_user_script_unref(freeze);

  // Without an engine or a data folder the view gets WebKit's default context, and the window's
  // size and place are neither loaded nor saved.
  const auto data_dir = state->engine ? state->engine->addresses().data_folder() : std::nullopt;
  GtkWidget* view = data_dir ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(*data_dir),
                                                       "user-content-manager", content, nullptr))
                             : webkit_web_view_new_with_user_content_manager(content);
  g_object_unref(content);
  // Nothing in the shared record has changed yet, so a later call finds no window and tries again.
  if (view == nullptr) {
    log_window_failure("the web view couldn't be made");
    return;
  }
  limit_web_view(WEBKIT_WEB_VIEW(view));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Corvalith");
  gtk_window_set_role(GTK_WINDOW(window), "main");
  gtk_window_set_default_size(GTK_WINDOW(window), kMainWindowWidth, kMainWindowHeight);
  GdkGeometry min{};
  min.min_width = kMainWindowMinWidth;
  min.min_height = kMainWindowMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &min, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window), view);
  w.state_path = data_dir ? std::optional(window_state_path(*data_dir)) : std::nullopt;
  if (auto saved = w.state_path ? load_window_state(*w.state_path) : std::nullopt) {
    // The normal size and place are set before maximizing, so that leaving the maximized state has
    // something to go back to.
    gtk_window_resize(GTK_WINDOW(window), saved->width, saved->height);
    gtk_window_move(GTK_WINDOW(window), saved->x, saved->y);
    if (saved->maximized) gtk_window_maximize(GTK_WINDOW(window));
    if (saved->fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));
    // A window that opens maximized has its configure events skipped by on_configure, so the
    // normal size must come from the saved state or the next save would lose it.
    w.remembered = *saved;
  }

  w.window = window;
  w.view = WEBKIT_WEB_VIEW(view);
  w.api = state->api;
  w.engine = state->engine;
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), nullptr);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), nullptr);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale_factor), nullptr);
  g_signal_connect(window, "map", G_CALLBACK(on_map), nullptr);
  g_signal_connect(window, "unmap", G_CALLBACK(on_unmap), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);

  // Comes after the handlers are connected and the address is stored, so that the first navigation
  // already passes through on_decide_policy.
  webkit_web_view_load_uri(w.view, address.c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  // Names the link this page was opened on. The early returns above don't get here, so a link
  // stays pending when no window could be made.
  if (link) pending.clear_if(*link);
}

void set_main_window_close_handler(std::function<void()> on_close) { main().on_close = std::move(on_close); }

bool main_window_exists() { return main().window != nullptr; }

// Reads the widget's own flag, which hiding clears but minimizing doesn't: a minimized window
// still counts as visible.
bool main_window_visible() { return main().window != nullptr && gtk_widget_get_visible(main().window); }

// True means the script was handed to the view, not that it ran: no callback is given, so its
// result and its errors go unseen.
bool run_in_main_window(const std::string& script) {
  if (main().view == nullptr) return false;
  webkit_web_view_evaluate_javascript(main().view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return true;
}

void ask_quit_or_minimize(std::function<void()> quit) {
  Window& w = main();
  if (w.window == nullptr || w.asking != nullptr) return;
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(w.window), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "Quit Corvalith?");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "This desktop has no tray for Corvalith to wait in. Minimize keeps it running (Ctrl+Alt+Shift+F brings the "
      "window back); Quit ends it.");
  gtk_window_set_title(GTK_WINDOW(dialog), kCloseQuestionTitle);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Minimize", kMinimizeAnswer, "_Quit", kQuitAnswer, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kMinimizeAnswer);
  // The handler owns a heap copy of quit, deleted by the second function once the handler is
  // released. The call returns without waiting, and the answer comes later through
  // on_close_choice.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_close_choice), new std::function<void()>(std::move(quit)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags{});
  w.asking = dialog;
  gtk_widget_show_all(dialog);
}

void hide_main_window() {
  if (main().window != nullptr) gtk_widget_hide(main().window);
}

std::pair<int, int> main_page_origin() {
  const Window& w = main();
  if (w.window == nullptr || w.view == nullptr) return {0, 0};
  int x = 0;
  int y = 0;
  // GTK answers in logical units, so the scale turns them into pixels: a view 30 units down at
  // scale 2 gives {0, 60}. A result of {0, 0} can also mean that there is no window.
  if (!gtk_widget_translate_coordinates(GTK_WIDGET(w.view), w.window, 0, 0, &x, &y)) return {0, 0};
  const int scale = std::max(gtk_widget_get_scale_factor(w.window), 1);
  return {x * scale, y * scale};
}

GtkWindow* main_gtk_window() {
  GtkWidget* window = main().window;
  return window != nullptr ? GTK_WINDOW(window) : nullptr;
}

std::string main_window_uri() {
  if (main().view == nullptr) return {};
  const char* uri = webkit_web_view_get_uri(main().view);
  // Copied into a string, because the text belongs to the web view and may change with the next
  // navigation.
  return uri ? uri : "";
}

bool main_window_loaded() { return main().loaded; }

void destroy_main_window() {
  // Must come before the destroy, whose handler clears the window pointer; after that nothing
  // would be saved.
  remember_window_state();
  if (main().window != nullptr) gtk_widget_destroy(main().window);
  // The engine goes before the runtime it runs on, never with this static at exit.
  main().engine.reset();
}

}  // namespace corvalith::desktop
