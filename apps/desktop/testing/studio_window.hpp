// Tests only: the Studio on the desktop's real GTK main loop under an Xvfb of
// the test's own. The Studio's tasks wait for that loop, so the test's calls
// run on a thread beside it; the checks there keep the first failure's name.
#pragma once

#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "apps/desktop/window/gtk_window_loop.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/xvfb.hpp"

namespace corvalith::desktop::testing {

// GTK started on an Xvfb of its own, which DISPLAY names.
class GtkOnXvfb {
 public:
  GtkOnXvfb() {
    if (x_.display() == nullptr) return;
    ::setenv("DISPLAY", x_.name().c_str(), 1);
    ready_ = gtk_init_check(nullptr, nullptr);
  }
  bool ready() const { return ready_; }
  // For reading the windows back, from one thread at a time.
  const Xvfb& x() const { return x_; }

 private:
  Xvfb x_;
  bool ready_ = false;
};

// A check for the caller's thread: false when `ok` is, and the first failed
// one's name is kept in `failure`. Copies share it.
inline auto first_failure_into(std::string& failure) {
  return [&failure](bool ok, std::string_view what) {
    if (!ok && failure.empty()) failure = what;
    return ok;
  };
}

// Runs `caller` on a thread of its own while GTK's main loop runs on this one,
// and quits the main loop once the caller is done. The window loop stays open
// for the test to end.
template <class Caller>
void run_beside_gtk_main(GtkWindowLoop& loop, Caller caller) {
  std::thread calling(std::move(caller));
  std::thread quit([&] {
    calling.join();
    (void)loop.post([] { gtk_main_quit(); });
  });
  gtk_main();
  quit.join();
}

// One of the data folder's Studio files (a collection or a profile), written
// where the Studio looks for it.
inline void write_studio_file(const std::filesystem::path& data, store::LibraryKind kind, std::string_view id,
                              std::string_view text) {
  const auto file = store::studio_file_path(data, kind, id);
  std::filesystem::create_directories(file.parent_path());
  store::testing::write_plain(file, text);
}

// The seconds ffprobe reads from the file's end, or a negative number.
inline double played_seconds(const std::filesystem::path& file) {
  const std::string command = "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char line[128] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = ::pclose(pipe);
  if (!read || status != 0) return -1;
  return std::atof(line);
}

}  // namespace corvalith::desktop::testing
