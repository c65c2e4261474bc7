// The window shell's start value, built once before the shell exists, on a
// thread of its own: the program's identity and page security, its package
// information, its one built-in page (the start page, shown only when the
// start fails) and the default window icon (the program's icon, built in).
// Pages get no shell operation at all: the shell registers no script message
// handler, so a page reaches the program only through the local server.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <expected>
#include <functional>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/start/app_identity.hpp"

namespace corvalith::desktop {

inline constexpr std::string_view kPagePolicy = "default-src 'self'; style-src 'self' 'unsafe-inline'";
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

struct AppConfig {
  std::string product_name{kProductName};
  std::string identifier{kAppIdentifier};
  std::string content_security_policy{kPagePolicy};
  bool freeze_prototype = true;
  std::vector<std::string> link_schemes{"corvalith"};
};

struct PackageInfo {
  std::string name;
  int major = 0, minor = 0, patch = 0;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  std::map<std::string, std::string> assets;  // "/index.html" → the page
  GdkPixbuf* default_icon = nullptr;          // none when it couldn't be loaded; owned
  AppContext() = default;
  AppContext(AppContext&& other) noexcept;
  AppContext& operator=(AppContext&& other) noexcept;
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;
  ~AppContext();
};

// The built-in asset set: the one placeholder page.
[[nodiscard]] std::map<std::string, std::string> builtin_assets();
[[nodiscard]] AppContext build_app_context(std::map<std::string, std::string> assets);

// Runs `build` on a thread with an 8 MiB stack and waits for it; a build that
// throws gives the text of what it threw.
[[nodiscard]] std::expected<AppContext, std::string> build_on_context_thread(std::function<AppContext()> build);

// A PNG built into the program as a picture (owned by the caller); none, with
// the reason, when it can't be read.
[[nodiscard]] GdkPixbuf* picture_from_png(std::span<const std::uint8_t> png, std::string& why);

// What the start-failure window shows over the start page's text.
[[nodiscard]] std::string start_failure_script(std::string_view reason);

}  // namespace corvalith::desktop
