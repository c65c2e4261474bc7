#include "apps/desktop/window/navigation_guard.hpp"

namespace corvalith::desktop {

namespace {

// The text between "?" and "#", when the address has a query at all.
bool query_starts_with(std::string_view url, std::string_view start) {
  const auto hash = url.find('#');
  const auto question = url.find('?');
  if (question == std::string_view::npos || (hash != std::string_view::npos && hash < question)) return false;
  const auto end = hash == std::string_view::npos ? url.size() : hash;
  return url.substr(question + 1, end - question - 1).starts_with(start);
}

std::string_view scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  return colon == std::string_view::npos ? std::string_view{} : url.substr(0, colon);
}

}  // namespace

NavigationGuard::NavigationGuard(std::string_view base_url) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  server_ = std::string(base_url) + "/";
  prefix_ = std::string(base_url) + "/app/";
}

bool NavigationGuard::on_the_server(std::string_view target) const { return target.starts_with(server_); }

Navigation NavigationGuard::decide(std::string_view target) const {
  // Pairing links are for the phone's browser, never for this window. The
  // server's other pages (overlays, plug-in panels, the alert sandbox) run other
  // people's code: never in the window that holds the per-run token.
  if (target.starts_with(prefix_) && !query_starts_with(target, "pair=")) return Navigation::Allow;
  const auto scheme = scheme_of(target);
  if (scheme == "https" || scheme == "http") return Navigation::OpenInBrowser;
  return Navigation::Refuse;
}

}  // namespace corvalith::desktop
