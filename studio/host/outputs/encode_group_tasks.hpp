// Opening, retuning and reading the Studio's encode groups on the window's
// thread. Each group is one encode of the Studio's picture whose packets go
// into the go-live hub it was opened with; closing one is stream_stop_tasks'.
//
//   auto opened = open_encode_group(state, group, hub);  // true: it runs
//   set_group_bitrate(state, "main", 80);                // auto quality steps down
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "golive/plan/encode_group.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// The engine's mix of an output's own: the sources of the scene it shows. Every
// encode of the vertical canvas takes it.
inline constexpr std::uint64_t kVerticalMix = 6;

// True once the group runs, also when an identical one was already running and is
// kept; false for a vertical group while the vertical canvas is off (nothing runs
// under the name then). A start the engine refuses answers its sentence; an older
// group of the name has stopped either way.
[[nodiscard]] std::expected<bool, std::string> open_encode_group(StudioState& state, golive::EncodeGroup group,
                                                                 std::shared_ptr<golive::MediaHub> hub);

// False when no group of the name runs. The engine's refusal of the new bitrate is
// logged, and the group records it all the same.
[[nodiscard]] bool set_group_bitrate(StudioState& state, std::string_view name, std::uint8_t pct);

[[nodiscard]] std::optional<golive::EncodeGroupInfo> encode_group_info(const StudioState& state,
                                                                      std::string_view name);

// What auto quality gives a group planned at `base` kbps: `pct` of it, at least
// 10 % and 300 kbit/s; 100 % and more give the base, never above it.
[[nodiscard]] std::uint32_t group_bitrate(std::uint32_t base, std::uint8_t pct);

// "main" alone records whether it runs below the Studio's own bitrate, and at what.
struct GroupFit {
  bool fitted = false;
  std::uint32_t kbps = 0;
  friend bool operator==(const GroupFit&, const GroupFit&) = default;
};
[[nodiscard]] GroupFit group_fit(const golive::EncodeGroup& group, std::uint32_t studio_kbps);

}  // namespace corvalith::studio
