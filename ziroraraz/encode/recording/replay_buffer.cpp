/*
 * Keeps the latest stretch of encoded video and sound in memory, within a duration and an optional
 * byte limit. Video is dropped in whole keyframe groups and sound follows the oldest video left;
 * both count into held_bytes.
 */
#include <algorithm>

#include "ziroraraz/encode/output_pipeline.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::int64_t kSoundSlackUs = 2'000'000;

void release(std::uint64_t& held, std::size_t bytes) { held = held > bytes ? held - bytes : 0; }

}  // namespace

void keep_replay_video(ReplayBuffer& r, const VideoPacket& packet) {
  r.video.push_back(packet);
  r.held_bytes += packet.payload.size();
  for (;;) {
    std::size_t key = 1;
    while (key < r.video.size() && !r.video[key].keyframe) ++key;
    if (key >= r.video.size()) break;
    // Measured from the second keyframe, so a group goes only if the rest still covers the
    // duration. With a 10 s limit and keyframes at 0, 4 and 8 s, the first group goes once the
    // newest packet reaches 14 s. The last group stays even above max_bytes.
    const auto span = r.video.back().pts_us - r.video[key].pts_us;
    const bool too_long = span >= r.max_duration_us;
    const bool too_big = r.max_bytes != 0 && r.held_bytes > r.max_bytes;
    if (!too_long && !too_big) break;
    for (std::size_t i = 0; i < key; ++i) {
      release(r.held_bytes, r.video.front().payload.size());
      r.video.pop_front();
    }
  }
  const auto oldest = std::min(r.video.front().pts_us, r.video.front().dts_us);
  while (!r.sound.empty() && r.sound.front().second.pts_us < oldest) {
    release(r.held_bytes, r.sound.front().second.data.size());
    r.sound.pop_front();
  }
}

void keep_replay_sound(ReplayBuffer& r, std::uint64_t track, const AacFrame& frame) {
  if (r.video.empty()) return;
  r.sound.emplace_back(track, frame);
  r.held_bytes += frame.data.size();
  while (r.sound.size() > 1) {
    const auto newest = r.sound.back().second.pts_us;
    const auto oldest = r.sound.front().second.pts_us;
    // A frame stamped earlier than the front one counts as span 0.
    const auto span = newest > oldest ? newest - oldest : 0;
    const bool fits = span <= r.max_duration_us + kSoundSlackUs && (r.max_bytes == 0 || r.held_bytes <= r.max_bytes);
    if (fits) break;
    release(r.held_bytes, r.sound.front().second.data.size());
    r.sound.pop_front();
  }
}

}  // namespace corvalith::ziroraraz
