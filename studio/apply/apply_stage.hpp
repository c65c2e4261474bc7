// The apply pass, the last step of every refresh: it keeps the feeders that push
// NDI, network media and web page pictures into their engine sources in line with
// the document (starting the missing ones, stopping those whose source is gone or
// changed, and pointing every running one at the engine source it must feed now),
// and the background-removal workers with it. Feeders whose source didn't change
// are kept, so other edits never restart a receiver, an FFmpeg child or a page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/services/studio_services.hpp"

namespace corvalith::studio {

// No result: what fails to start is logged. Does nothing while no engine runs.
void apply_stage(Stage& stage);

// Seconds a network media feeder waits before it reconnects: 1 to 60, 1 when unread.
[[nodiscard]] std::uint32_t reconnect_delay_of(const json::Value& settings);
// True when the credentials of the options ("cookies", and the Authorization,
// Proxy-Authorization and Cookie lines of "headers") are not sent to the address,
// which is every address but an https one.
[[nodiscard]] bool credentials_withheld(std::string_view address, std::string_view ffmpeg_options);

// The settings copy a web page feeder keeps ("fps" made the effective rate) and the
// config it is told.
struct WebPageWanted {
  json::Value settings;
  WebPageConfig config;
};
[[nodiscard]] WebPageWanted web_page_wanted(const json::Value& settings, std::uint32_t frame_rate);
// "file://x" becomes "file:///x" with backslashes turned into slashes.
[[nodiscard]] std::string page_address(std::string_view address);
// The browser for web pages: CORVALITH_BROWSER when it names a file, then Edge and
// Chrome under the Windows program folders, then those found on PATH here.
[[nodiscard]] std::optional<std::filesystem::path> find_page_browser();

}  // namespace corvalith::studio
