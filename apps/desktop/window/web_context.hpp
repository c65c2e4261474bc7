// The one web context of the program's web views. WebKit keeps its data
// (storage, cookies, the HSTS list) and its cache inside the data folder, so
// another data folder (CORVALITH_HOME) is a profile wholly apart and nothing
// of the program's is written beside it.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string_view>

namespace corvalith::desktop {

inline constexpr std::string_view kWebDataFolder = "webview";
inline constexpr std::string_view kWebCacheFolder = "webview-cache";

// Made by the first call, for that call's data folder (a run has one); the
// window's thread only.
[[nodiscard]] WebKitWebContext* web_context(const std::filesystem::path& data_dir);

// What every page of the program's web views is held to: no windows of its own,
// no permissions of any kind, no file access from file addresses.
void limit_web_view(WebKitWebView* view);

}  // namespace corvalith::desktop
