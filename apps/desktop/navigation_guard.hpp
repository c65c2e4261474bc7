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

  Navigation decide(std::string_view target) const;

 private:
  std::string prefix_;  // the base address and "/app/"
};

}  // namespace corvalith::desktop
