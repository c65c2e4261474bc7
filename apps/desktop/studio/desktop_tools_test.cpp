// The desktop's file dialog and web windows: the dialog's answer as the page
// reads it, GTK's own chooser on a real main loop under an Xvfb of the test's
// own (answered, cancelled and taken away), and web windows, one per address.
#include "apps/desktop/studio/desktop_studio.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/window/file_dialog.hpp"
#include "apps/desktop/window/web_window.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;
using studio::FileDialogKind;

TEST(FileDialogAnswer, IsAPathAListOrNull) {
  const std::string bad = "/tmp/\xFF\xFE.mkv";
  struct Case {
    FileDialogKind kind;
    std::optional<std::vector<std::string>> chosen;
    json::Value answer;
  };
  const std::vector<Case> cases = {
      {FileDialogKind::File, std::vector<std::string>{"/home/me/a.png"}, "/home/me/a.png"},
      {FileDialogKind::Save, std::vector<std::string>{"/home/me/out.mkv"}, "/home/me/out.mkv"},
      {FileDialogKind::Folder, std::vector<std::string>{"/home/me"}, "/home/me"},
      {FileDialogKind::Files, std::vector<std::string>{"/a.mp4", bad, "/b.mp4"}, json::Value::array({"/a.mp4", "/b.mp4"})},
      {FileDialogKind::File, std::vector<std::string>{bad}, nullptr},
      // Closed without a choice: null for every kind, never an empty list.
      {FileDialogKind::Files, std::nullopt, nullptr},
      {FileDialogKind::Folder, std::nullopt, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(file_dialog_answer(c.kind, c.chosen), c.answer) << c.answer;
}

TEST(WebWindowLabel, IsStableHexPerAddress) {
  const auto label = web_window_label("https://chat.example/");
  EXPECT_EQ(label.size(), 4U + 16U);
  EXPECT_EQ(label.rfind("web-", 0), 0U);
  EXPECT_EQ(label.find_first_not_of("0123456789abcdef", 4), std::string::npos);
  EXPECT_EQ(label, web_window_label("https://chat.example/"));
  EXPECT_NE(label, web_window_label("https://chat.example/x"));
}

// Runs `job` on the window's thread and waits for its answer.
template <class F>
auto on_window(GtkWindowLoop& loop, F job) -> decltype(job()) {
  std::promise<decltype(job())> done;
  auto answer = done.get_future();
  (void)loop.post([&] { done.set_value(job()); });
  return answer.get();
}

// The file chooser the desktop shows now; none yet.
GtkWidget* open_chooser() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at != nullptr; at = at->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(at->data) && gtk_widget_get_visible(GTK_WIDGET(at->data))) {
      found = GTK_WIDGET(at->data);
    }
  }
  g_list_free(windows);
  return found;
}

int windows_titled(const std::string& title) {
  int n = 0;
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at != nullptr; at = at->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(at->data));
    if (t != nullptr && title == t && gtk_widget_get_visible(GTK_WIDGET(at->data))) ++n;
  }
  g_list_free(windows);
  return n;
}

class DesktopToolsTest : public engine::testing::EngineTest {
 protected:
  template <class Body>
  std::string with_gtk_studio(Body body) {
    testing::GtkOnXvfb gtk;
    if (!gtk.ready()) return "no Xvfb or no GTK";
    auto loop = std::make_shared<GtkWindowLoop>();
    auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data_.path(), {}});
    std::string failure;
    testing::run_beside_gtk_main(*loop, [&] { body(*host, *loop, testing::first_failure_into(failure)); });
    loop->end();
    // The chooser reached the session bus GDBus started for this display; it
    // ends with the display, which must not end the test with it.
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_set_exit_on_close(bus, FALSE);
      g_object_unref(bus);
    }
    return failure;
  }

  // The chooser once it shows, handed to `answer` on the window's thread until
  // it says it answered; one never answered is taken away, so no test waits on
  // it for ever.
  template <class Answer>
  static std::thread answer_chooser(GtkWindowLoop& loop, Answer answer) {
    return std::thread([&loop, answer] {
      for (int i = 0; i < 1500; ++i) {
        if (on_window(loop, [&] {
              GtkWidget* chooser = open_chooser();
              return chooser != nullptr && answer(chooser);
            })) {
          return;
        }
        std::this_thread::sleep_for(20ms);
      }
      on_window(loop, [] {
        if (GtkWidget* chooser = open_chooser()) gtk_widget_destroy(chooser);
        return 0;
      });
    });
  }

  store::testing::TempFolder data_;
};

TEST_F(DesktopToolsTest, GtksChooserAnswersTheChoiceNullOrNoAnswer) {
  const auto failure = with_gtk_studio([&](DesktopStudio& host, GtkWindowLoop& loop, auto check) {
    const std::string file = (data_.path() / "clip.mkv").string();
    store::testing::write_plain(file, "x");
    std::vector<std::string> filters;
    auto choosing = answer_chooser(loop, [&, file](GtkWidget* chooser) {
      auto* files = GTK_FILE_CHOOSER(chooser);
      if (filters.empty()) {
        GSList* listed = gtk_file_chooser_list_filters(files);
        for (GSList* at = listed; at != nullptr; at = at->next) {
          filters.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(at->data)));
        }
        g_slist_free(listed);
      }
      // The chooser reads its folder in the background: the file is chosen once it is listed.
      gchar* chosen = gtk_file_chooser_get_filename(files);
      const bool ready = chosen != nullptr && file == chosen;
      g_free(chosen);
      if (!ready) {
        gtk_file_chooser_select_filename(files, file.c_str());
        return false;
      }
      gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
      return true;
    });
    auto picked = run(host.pick_file({.kind = "file", .filter = "Recordings (*.MKV *.mp4);;All files (*.*)"}));
    choosing.join();
    check(picked && *picked == json::Value(file), "the file chosen is the answer");
    check(filters == std::vector<std::string>{"Recordings"}, "only the filter with a usable pattern is offered");

    auto cancelling = answer_chooser(
        loop, [](GtkWidget* chooser) {
          gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
          return true;
        });
    auto cancelled = run(host.pick_file({.kind = "files"}));
    cancelling.join();
    check(cancelled && cancelled->is_null(), "a cancelled dialog answers null, not an empty list");

    auto dropping = answer_chooser(loop, [](GtkWidget* chooser) {
      gtk_widget_destroy(chooser);
      return true;
    });
    auto dropped = run(host.pick_file({.kind = "folder"}));
    dropping.join();
    check(!dropped && dropped.error() == "The file dialog closed without an answer.",
          "a dialog taken away unanswered is no answer");
  });
  EXPECT_TRUE(failure.empty()) << failure;
}

TEST_F(DesktopToolsTest, OneWebWindowPerAddressTitledByItsFirstName) {
  const auto failure = with_gtk_studio([&](DesktopStudio& host, GtkWindowLoop& loop, auto check) {
    // Nothing listens there: the window is what is checked, not the page.
    const std::string chat = "http://127.0.0.1:9/chat";
    check(run(host.open_web_window("Chat", chat)).has_value(), "the first window opens");
    check(run(host.open_web_window("Other name", chat)).has_value(), "the same address again");
    check(on_window(loop, [] { return windows_titled("Chat"); }) == 1, "one window for the address");
    check(on_window(loop, [] { return windows_titled("Other name"); }) == 0, "it keeps its first title");
    check(run(host.open_web_window("Feed", "http://127.0.0.1:9/feed")).has_value(), "another address");
    check(on_window(loop, [] { return windows_titled("Feed"); }) == 1, "gets a window of its own");
    auto refused = run(host.open_web_window("Bad", "javascript:alert(1)"));
    check(!refused && refused.error() == "That address isn't a web page.", "only web pages open");
    on_window(loop, [] {
      GList* windows = gtk_window_list_toplevels();
      for (GList* at = windows; at != nullptr; at = at->next) {
        const char* t = gtk_window_get_title(GTK_WINDOW(at->data));
        if (t != nullptr && (std::string(t) == "Chat" || std::string(t) == "Feed")) gtk_widget_destroy(GTK_WIDGET(at->data));
      }
      g_list_free(windows);
      return 0;
    });
    check(run(host.open_web_window("Chat again", chat)).has_value(), "a closed window opens anew");
    check(on_window(loop, [] { return windows_titled("Chat again"); }) == 1, "with the new title");
  });
  EXPECT_TRUE(failure.empty()) << failure;
}

TEST_F(DesktopToolsTest, WithoutAWindowSystemNoWebWindowOpens) {
  auto loop = std::make_shared<async::HeadlessWindowLoop>();
  std::jthread window([loop] { loop->run(); });
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data_.path(), {}});
  auto refused = run(host->open_web_window("Chat", "https://chat.example/"));
  EXPECT_FALSE(refused);
  if (!refused) {
    EXPECT_EQ(refused.error().rfind("The window didn't open: ", 0), 0U) << refused.error();
  }
  // No dialog either: the page hears that no answer came.
  auto picked = run(host->pick_file({.kind = "file"}));
  EXPECT_FALSE(picked);
  if (!picked) {
    EXPECT_EQ(picked.error(), "The file dialog closed without an answer.");
  }
  loop->quit();
}

}  // namespace
}  // namespace corvalith::desktop
