// The headless browser behind one web page source, driven over the DevTools
// protocol through a pair of pipes (--remote-debugging-pipe), never a debugging
// port: a port on loopback could be taken over by any local process. Commands go
// to the browser's descriptor 3 and messages come from its descriptor 4, each one
// JSON text ended by a NUL byte; the page's own commands carry the session of the
// page target the start attached to.
//
// Each start gets a new empty profile folder, removed with the session. The browser
// sees none of the program's own environment (CORVALITH_*), and pages get no file
// access beyond their own document.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/services/studio_services.hpp"

namespace corvalith::studio {

class PageSession {
 public:
  PageSession() = default;
  PageSession(PageSession&& o) noexcept;
  PageSession& operator=(PageSession&& o) noexcept;
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;
  // Ends the browser and removes its profile folder.
  ~PageSession();

  [[nodiscard]] std::uint64_t last_request_id() const { return last_id_; }
  [[nodiscard]] const std::filesystem::path& profile() const { return profile_; }
  // Looks without waiting; false once the browser ended (or can't be looked at).
  [[nodiscard]] bool browser_running();

 private:
  friend std::expected<PageSession, std::string> start_page_browser(const std::filesystem::path&,
                                                                    const WebPageConfig&,
                                                                    const std::filesystem::path&);
  friend std::expected<void, std::string> send_devtools_command(PageSession&, std::string_view, json::Value);
  friend std::expected<std::optional<json::Value>, std::string> read_devtools_message(PageSession&,
                                                                                      std::chrono::milliseconds);
  friend std::expected<json::Value, std::string> send_browser_command(PageSession&, std::string_view, json::Value,
                                                                      std::chrono::steady_clock::time_point);
  void release();
  pid_t pid_ = -1;
  bool reaped_ = false;
  int to_browser_ = -1;
  int from_browser_ = -1;
  std::filesystem::path profile_;
  std::uint64_t last_id_ = 0;
  std::string page_session_;  // the attached page target's session
  std::string inbox_;         // bytes read after the last whole message
};

// Starts the browser on about:blank with a new profile under `profiles`, attaches
// to its page and sets it up: size, transparent background, the CSS, the address
// and a PNG screencast. Blocking.
[[nodiscard]] std::expected<PageSession, std::string> start_page_browser(const std::filesystem::path& browser,
                                                                         const WebPageConfig& settings,
                                                                         const std::filesystem::path& profiles);

// One command to the page; ids run 1, 2, 3... per session, a failed send uses one up.
[[nodiscard]] std::expected<void, std::string> send_devtools_command(PageSession& session, std::string_view method,
                                                                     json::Value params);

// The next message, waiting at most `wait`: none when nothing came; an error once
// the browser's end of the link closed.
[[nodiscard]] std::expected<std::optional<json::Value>, std::string> read_devtools_message(
    PageSession& session, std::chrono::milliseconds wait);

// The page script that adds the CSS as a style element to every new document.
[[nodiscard]] std::string page_style_script(std::string_view css);

}  // namespace corvalith::studio
