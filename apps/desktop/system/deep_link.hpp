// Deep links "corvalith://...": which texts count as one, the repeat filter
// that keeps a link handed over twice within 2 s from arriving twice, the link
// that waits for a main window, and the two ways it reaches the page (the
// window's start route and the "corvalith:deeplink" page event). What a link
// means is the page's business; the page asks the user before a link installs
// or changes anything.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::desktop {

inline constexpr std::size_t kDeepLinkMinBytes = 12;
inline constexpr std::size_t kDeepLinkMaxBytes = 512;
inline constexpr std::chrono::seconds kDeepLinkRepeatWindow{2};
inline constexpr std::size_t kRecentLinksKept = 32;

// 12 to 512 ASCII bytes, "corvalith://" in any case, no control character and
// no backslash.
[[nodiscard]] bool is_deep_link(std::string_view text);

// The first argument that is a deep link.
[[nodiscard]] std::optional<std::string> first_deep_link(const std::vector<std::string>& args);

// The links delivered in the last 2 s, oldest first.
class RecentLinks {
 public:
  using Clock = std::chrono::steady_clock;
  // True when the link is to be delivered; false for a text that is no deep
  // link and for a repeat within 2 s of its first delivery.
  [[nodiscard]] bool note(std::string_view link, Clock::time_point now);

 private:
  struct Entry {
    std::string link;
    Clock::time_point at;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

// The link that still has to reach a main window.
class PendingDeepLink {
 public:
  void set(std::string link);
  [[nodiscard]] std::optional<std::string> get() const;
  // Empties it when it still holds `link`.
  void clear_if(std::string_view link);
  void clear();

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> link_;
};

// ASCII letters, digits and "-._~" kept, every other byte as %XX.
[[nodiscard]] std::string percent_encode(std::string_view text);

// The main window's page route for a waiting link: "#/store?link=...".
[[nodiscard]] std::string deep_link_route(std::string_view link);

// The script that hands a link to the open page as a "corvalith:deeplink" event.
[[nodiscard]] std::string deep_link_event_script(std::string_view link);

}  // namespace corvalith::desktop
