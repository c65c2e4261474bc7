// The crop path of a vertical clip that follows the subject: the clip sampled
// at two frames a second, the Studio's answer per frame of where across the
// width the subject is, smoothed into holds and short pans, written as the
// expression in t that FFmpeg's crop evaluates. Any failure, or no answer at
// all, gives no path: the clip is then made whole over a blurred copy.
//
//   auto crop = co_await find_follow_path(engine, ffmpeg, clip);   // none: blurred layout
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"

namespace corvalith::engine {

class Engine;

struct FollowKey {
  float time = 0;      // seconds of the clip
  float position = 0;  // the centre kept in view, as a fraction of the width
  bool operator==(const FollowKey&) const = default;
};

inline constexpr std::size_t kFollowBatch = 40;
inline constexpr float kFollowInterval = 0.5f;

// One follow analysis at a time in the whole program.
[[nodiscard]] async::Semaphore& follow_analysis_gate();

[[nodiscard]] async::Task<std::optional<std::string>> find_follow_path(const Engine& engine,
                                                                       std::filesystem::path ffmpeg,
                                                                       std::filesystem::path source);

// None when no sample has a position. Times rise strictly.
[[nodiscard]] std::optional<std::vector<FollowKey>> follow_keyframes(const std::vector<std::optional<float>>& positions,
                                                                     float interval);
[[nodiscard]] std::string follow_x_expression(const std::vector<FollowKey>& keys);

}  // namespace corvalith::engine
