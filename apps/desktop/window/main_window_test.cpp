// The main window in this process, on an Xvfb of the test's own, showing
// pages of a small loopback server that report what they see.
#include "apps/desktop/window/main_window.hpp"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>

#include "apps/desktop/testing/fake_http.hpp"
#include "apps/desktop/testing/xvfb.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

bool asked_for(const testing::FakeHttp& server, std::string_view prefix, std::string* found) {
  for (const auto& a : server.asked()) {
    if (a.starts_with(prefix)) {
      *found = a;
      return true;
    }
  }
  return false;
}

TEST(MainWindow, OnlyAppPagesGetThePageGlobalsAndTheLinkWaitingIsInTheRoute) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  setenv("DISPLAY", x.name().c_str(), 1);
  store::testing::TempFolder config;  // the window state goes here, not to the user's
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));

  testing::FakeHttp server;
  // The app page embeds an overlay page: the frame must not see the token.
  server.put("/app/",
             "<!doctype html><iframe src='/o/abc/'></iframe><script>"
             "const g = window.__CORVALITH__;"
             "fetch('/report/app?' + (g ? g.token + '&' + g.api + '&' + g.desktop + '&' + Object.isFrozen(g) : 'none')"
             " + '&' + Object.isFrozen(Object.prototype) + '&' + encodeURIComponent(location.hash));"
             "</script>",
             "text/html");
  server.put("/o/abc/", "<!doctype html><script>fetch('/report/overlay?' + (window.__CORVALITH__ ? 'token' : 'none'))</script>",
             "text/html");
  const DesktopState state{server.base(), "tok123", nullptr};
  PendingDeepLink pending;
  pending.set("corvalith://store/x?y=1");
  open_main_window(&state, pending);
  EXPECT_EQ(pending.get(), std::nullopt);  // the window took the waiting link

  std::string app;
  std::string overlay;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline &&
         !(asked_for(server, "/report/app?", &app) && asked_for(server, "/report/overlay?", &overlay))) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(app, "/report/app?tok123&" + server.base() + "&true&true&true&%23%2Fstore%3Flink%3Dcorvalith%253A%252F%252Fstore%252Fx%253Fy%253D1");
  EXPECT_EQ(overlay, "/report/overlay?none");
  destroy_main_window();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

TEST(MainWindow, ThePageGlobalsScriptQuotesItsTexts) {
  EXPECT_EQ(page_globals_script("http://127.0.0.1:1", "a\"b"),
            "if ((location.origin + location.pathname).startsWith(\"http://127.0.0.1:1/app/\")) { "
            "window.__CORVALITH__ = Object.freeze({ api: \"http://127.0.0.1:1\", token: \"a\\\"b\", desktop: true, views: true }); }");
}

}  // namespace
}  // namespace corvalith::desktop
