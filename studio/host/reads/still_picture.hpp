// A picker's still as the page gets it: a small JPEG inside the JSON answer, taken
// straight from the display, the window or the device, or drawn from the Studio's
// source that already shows the device. Everything here blocks: it runs on a
// blocking worker, never on the window's thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/host/reads/still_request.hpp"
#include "studio/own_engine/source_views.hpp"
#include "ziroraraz/capture/capture_still.hpp"

namespace corvalith::studio {

// Small enough for a JSON answer, sharp enough to tell two screens apart.
inline constexpr std::uint8_t kStillQuality = 78;

// {"image": "data:image/jpeg;base64,…", "width": w, "height": h}.
[[nodiscard]] std::expected<json::Value, std::string> still_answer(std::span<const std::uint8_t> rgba,
                                                                   std::uint32_t width, std::uint32_t height,
                                                                   std::string_view target);
// "\"display 0\"'s picture couldn't be made (the reason)".
[[nodiscard]] std::string still_failure(std::string_view target, std::string_view reason);
// How the failure names the target: "display 0", "window 4194313", or the device's name.
[[nodiscard]] std::string still_target_name(const StillTarget& target);

// The readers a direct still uses; the tests stand in for the camera.
struct StillReaders {
  std::function<ziroraraz::EngineResult<ziroraraz::StillPicture>(std::uint32_t, std::uint32_t)> display =
      ziroraraz::take_display_still;
  std::function<ziroraraz::EngineResult<ziroraraz::StillPicture>(std::uint32_t, std::uint32_t)> window =
      ziroraraz::take_window_still;
  std::function<ziroraraz::EngineResult<ziroraraz::StillPicture>(const std::string&, std::uint32_t)> camera =
      [](const std::string& device, std::uint32_t width) { return ziroraraz::take_camera_still(device, width); };
};

// The still read from the target itself.
[[nodiscard]] std::expected<json::Value, std::string> take_direct_still(const StillRequest& request,
                                                                        const StillReaders& readers);
// The still drawn from the Studio's source; {"image": null} while it shows nothing.
[[nodiscard]] std::expected<json::Value, std::string> draw_source_still(const SourceView& view,
                                                                        const StillTarget& target);

}  // namespace corvalith::studio
