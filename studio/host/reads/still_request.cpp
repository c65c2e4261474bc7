/*
 * Turns the two still commands into one StillRequest, with the target decided and the width held
 * in range. A screen command already carries an id and can't fail; a device command carries loose
 * JSON, so its key and kind first decide which sort of target the value must fit.
 */
#include "studio/host/reads/still_request.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/text/whitespace.hpp"

namespace corvalith::studio {

namespace {

// A JSON whole number that fits an unsigned 32-bit id; a fraction or a negative is none.
std::optional<std::uint32_t> usable_id(const json::Value& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    // Compared at 64 bits before the cast: 4294967296 gives none instead of wrapping to 0.
    if (n <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(n);
    return std::nullopt;
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n >= 0 && n <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(n);
  }
  return std::nullopt;
}

}  // namespace

// Asking for 0 gives 64, 200 stays 200 and 1000 gives 320.
std::uint32_t still_width(std::uint32_t asked) { return std::clamp(asked, kSmallestStill, kLargestStill); }

StillRequest still_request(const command::ScreenStill& asked) {
  StillRequest r;
  r.kind = asked.window ? "window_capture" : "screen_capture";
  r.key = asked.window ? "window" : "display";
  r.value = json::Value(asked.id);
  r.target = asked.window ? StillTarget(still::Window{asked.id}) : StillTarget(still::Screen{asked.id});
  r.width = still_width(asked.w);
  r.fresh = asked.fresh;
  return r;
}

std::optional<StillRequest> still_request(const command::DeviceStill& asked) {
  const auto& kind = asked.kind;
  std::optional<StillTarget> target;
  // The order matters: a kind containing "window" wins even when the key is "display". Once a
  // branch is chosen a bad value ends the matter, so a window given as text is never taken for a
  // device name.
  if (asked.key == "window" || kind.contains("window")) {
    if (auto id = usable_id(asked.value)) target = still::Window{*id};
  } else if (asked.key == "monitor_id" || asked.key == "display" || kind.contains("screen") ||
             kind.contains("monitor") || kind == "xshm_input") {
    if (auto id = usable_id(asked.value)) target = still::Screen{*id};
  } else if (asked.value.is_string()) {
    auto text = std::string(base::trim(asked.value.get<std::string>()));
    if (!text.empty()) target = still::Named{std::move(text)};
  }
  if (!target) return std::nullopt;
  // The value is kept as it was asked, while a device's target holds the trimmed text.
  return StillRequest{.kind = asked.kind, .key = asked.key, .value = asked.value, .target = std::move(*target),
                      .width = still_width(asked.w), .fresh = asked.fresh};
}

json::Value no_still() { return json::Value{{"image", nullptr}}; }

}  // namespace corvalith::studio
