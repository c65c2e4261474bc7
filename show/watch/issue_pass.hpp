// The live issue pass, the last step of every live tick: what can be seen of
// the microphones, the cameras, the scene on air and the destinations goes
// through the live-watch rules, each raised or cleared alert is logged and
// sent to the page, and BRB goes on by itself while a camera is black (when
// the Scenes settings ask for it) and off once every camera has a picture.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/show/live_watch.hpp"
#include "show/watch/studio_overview.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

// A gap longer than this between two live passes: the program was held up,
// and what the rules remember is stale.
inline constexpr std::int64_t kLivePauseMs = 10'000;
// Darker and flatter than this is a black camera.
inline constexpr std::uint64_t kBlackLuma = 12;
inline constexpr std::uint64_t kBlackSpread = 6;

// The cameras that answered every figure, in `names` order.
[[nodiscard]] std::vector<core::CameraReading> camera_readings(const json::Value& pictures,
                                                               const std::vector<std::string>& names);
// Each listed mic's loudest channel, for those with a reading.
[[nodiscard]] std::vector<core::MicReading> mic_peaks(const json::Value& reading,
                                                      const std::vector<std::string>& names);

// Takes this pass's black-camera alerts into the set; BRB's new state when the
// set went from empty to not or back, else none.
[[nodiscard]] std::optional<bool> black_cameras_change(std::set<std::string>& black,
                                                       const std::vector<core::LiveAlert>& changes);

[[nodiscard]] async::Task<void> run_issue_pass(const engine::Engine& engine, const StudioOverview& overview);

// Withdraws every alert, forgets the black cameras and takes BRB off when the
// watch had put it on. Answers the withdrawals it published.
[[nodiscard]] async::Task<std::vector<core::LiveAlert>> reset_live_watch(const engine::Engine& engine);

}  // namespace corvalith::show
