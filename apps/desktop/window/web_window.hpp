// Small windows of web pages the user docks beside the program (a chat, an
// activity feed): one window per address, titled with the name the user gave.
// Asking again for an address that is open brings its window to the front.
// The pages are strangers: they get none of the program's page globals, no
// permissions and no new windows.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct _GtkWidget;

namespace corvalith::desktop {

inline constexpr int kWebWindowWidth = 420;
inline constexpr int kWebWindowHeight = 680;
inline constexpr int kWebWindowMinWidth = 260;
inline constexpr int kWebWindowMinHeight = 200;

// "web-" and 16 lower-case hex digits of a stable 64-bit hash of the address.
[[nodiscard]] std::string web_window_label(std::string_view address);

// The open web windows by label; the window's thread only, with GTK started.
class WebWindows {
 public:
  explicit WebWindows(std::filesystem::path data_folder);
  WebWindows(const WebWindows&) = delete;
  WebWindows& operator=(const WebWindows&) = delete;
  // The windows stay open: they close with the program or by the user.
  ~WebWindows() = default;

  // The user's sentence when the page can't be shown.
  [[nodiscard]] std::expected<void, std::string> open(const std::string& title, const std::string& address);
  [[nodiscard]] std::size_t open_count() const { return windows_->size(); }
  // The title of the window showing that address (tests).
  [[nodiscard]] std::string title_of(std::string_view address) const;
  void close_all();

 private:
  std::filesystem::path data_folder_;
  // Each window's close handler holds it weakly, to forget the window.
  std::shared_ptr<std::map<std::string, _GtkWidget*>> windows_ = std::make_shared<std::map<std::string, _GtkWidget*>>();
};

}  // namespace corvalith::desktop
