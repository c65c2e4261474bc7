/*
 * Decides for each video tag whether one reader should drop it, from the hub's published times and
 * the reader's backlog. The jump check comes first and marks all tracks; during a jump only a
 * main-track keyframe at or past the target gets through, and after it the marks alone hold tracks
 * back.
 */
#include "golive/hub/catch_up.hpp"

#include "golive/flv/tag_time.hpp"

namespace corvalith::golive {
namespace {

constexpr std::uint64_t kMinBacklog = 4;
constexpr std::uint32_t kJumpBehindMs = 1801;
constexpr std::uint32_t kSkipBehindMs = 901;

}  // namespace

bool catch_up_filter(CatchUpState& s, const PublishedTimes& hub, const CatchUpTag& tag) {
  if (hub.last_video_ts && hub.last_keyframe_ts && tag.backlog >= kMinBacklog &&
      ahead_by(*hub.last_video_ts, tag.ts, kJumpBehindMs) && ahead_by(*hub.last_keyframe_ts, tag.ts, 1)) {
    const bool main_keyframe = tag.track == 0 && tag.keyframe;
    const bool older_keyframe_ahead = hub.prev_keyframe_ts && ahead_by(*hub.prev_keyframe_ts, tag.ts, 1);
    const bool newer_target = s.jumping && *hub.last_keyframe_ts != s.target_ts;
    if (main_keyframe || older_keyframe_ahead || newer_target) {
      s.jumping = true;
      s.target_ts = *hub.last_keyframe_ts;
      s.skip.set();
      return true;
    }
  }
  if (s.jumping) {
    if (tag.track != 0 || !tag.keyframe) return true;
    if (at_or_after(tag.ts, s.target_ts)) {
      s.jumping = false;
      // Only track 0 is freed here; the other tracks stay marked until each brings a keyframe of
      // its own.
      s.skip.reset(0);
      return false;
    }
    return true;
  }
  if (tag.keyframe) {
    s.skip.reset(tag.track);
    return false;
  }
  if (s.skip.test(tag.track)) return true;
  if (hub.last_video_ts && tag.backlog >= kMinBacklog && ahead_by(*hub.last_video_ts, tag.ts, kSkipBehindMs)) {
    s.skip.set(tag.track);
    return true;
  }
  return false;
}

}  // namespace corvalith::golive
