// The main window's navigation guard: the page may move about the local
// server's "/app/" only; a pairing link, the server's other pages and any
// other web page open in the default browser instead; every other address is
// refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvalith::desktop {

enum class Navigation : std::uint8_t { Allow, OpenInBrowser, Refuse };

class NavigationGuard {
 public:
  // The address the main window was opened on; trailing "/"s are dropped.
  explicit NavigationGuard(std::string_view base_url);

  // For the window's own page (the main frame's document).
  Navigation decide(std::string_view target) const;
  // Frames inside the app's page may load the server's other pages (an
  // overlay's preview); they never get the page globals.
  [[nodiscard]] bool on_the_server(std::string_view target) const;

 private:
  std::string server_;  // the base address and "/"
  std::string prefix_;  // the base address and "/app/"
};

}  // namespace corvalith::desktop
