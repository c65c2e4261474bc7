/*
 * Changes the speed of sound blocks, empties and checks the media queues, and hands window-capture
 * frames to the frame loop at a steady pace. The sound path carries its position and last frame
 * from block to block in SpeedChanger. The capture path uses two locks: the slot's guards finished
 * frames, the state's guards the staged one and its pacing.
 */
#include "ziroraraz/audio/devices/media_handoff.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvalith::ziroraraz {

std::vector<float> change_sound_speed(SpeedChanger& ch, std::vector<float> block) {
  // At normal speed the block passes through and the changer's state stays untouched.
  if (ch.speed == 100 || block.size() < 2) return block;
  const std::size_t c = block.size() / 2;
  if (!ch.primed) {
    // Position p lies between frames p-1 and p, with 0 meaning the previous block's last frame.
    // Starting at 1.0 therefore puts out frame 0 first.
    ch.last_left = block[0];
    ch.last_right = block[1];
    ch.position = 1.0;
    ch.primed = true;
  }
  const double step = static_cast<double>(ch.speed) / 100.0;
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(std::ceil(static_cast<double>(c) / step)) * 2 + 4);
  while (ch.position < static_cast<double>(c)) {
    const auto t = static_cast<std::size_t>(std::floor(ch.position));
    const auto f = static_cast<float>(ch.position - static_cast<double>(t));
    const float el = t == 0 ? ch.last_left : block[2 * (t - 1)];
    const float er = t == 0 ? ch.last_right : block[2 * (t - 1) + 1];
    const std::size_t later = std::min(t, c - 1);
    const float ll = block[2 * later];
    const float lr = block[2 * later + 1];
    out.push_back(el + (ll - el) * f);
    out.push_back(er + (lr - er) * f);
    ch.position += step;
  }
  ch.last_left = block[2 * (c - 1)];
  ch.last_right = block[2 * (c - 1) + 1];
  // Carries the overshoot over so that blocks join evenly: at 200 % a four-frame block is read at
  // 1 and 3, and 5 becomes 1 in the next.
  ch.position -= static_cast<double>(c);
  return out;
}

void clear_media_queues(MediaFeed& feed) {
  {
    std::lock_guard g(feed.picture_lock);
    feed.pictures.clear();
  }
  std::lock_guard g(feed.sound_lock);
  feed.sound.clear();
}

bool media_feed_finished(MediaFeed& feed) {
  {
    std::lock_guard g(feed.state_lock);
    // Tested before the queues: while the source may still add, empty queues don't mean the end.
    if (!feed.ended) return false;
  }
  {
    std::lock_guard g(feed.picture_lock);
    if (!feed.pictures.empty()) return false;
  }
  std::lock_guard g(feed.sound_lock);
  return feed.sound.empty();
}

bool pacing_ready(const FramePacing& p, std::uint64_t now) {
  if (!p.last_frame) return true;
  // last_frame can lie slightly ahead of now, because the poll advances it by a whole interval
  // after only 0.9 of one; unsigned subtraction would wrap.
  const auto since = [&](std::uint64_t t) { return now > t ? now - t : 0; };
  if (static_cast<double>(since(*p.last_frame)) < 0.9 * static_cast<double>(p.interval_ns)) return false;
  if (!p.last_read_back) return true;
  // Keeps real read-backs half an interval apart, about 16.7 ms by default, when the cadence is
  // catching up.
  return static_cast<double>(since(*p.last_read_back)) >= 0.5 * static_cast<double>(p.interval_ns);
}

std::optional<CapturedFrame> poll_window_capture(WindowFrameSlot& slot, WindowCaptureState& state, std::uint64_t now) {
  {
    std::lock_guard g(slot.lock);
    if (slot.newest) {
      std::optional<CapturedFrame> f = std::move(slot.newest);
      // A moved-from optional still holds a value; without the reset the next poll would return an
      // emptied frame.
      slot.newest.reset();
      return f;
    }
  }
  if (!slot.frame_staged.load()) return std::nullopt;
  std::unique_lock lock(state.lock, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;  // the capture's callback holds it: next frame
  FramePacing& p = state.pacing;
  if (!p.staged_since || !pacing_ready(p, now)) return std::nullopt;
  if (p.last_frame && now < *p.last_frame + 2 * p.interval_ns) {
    *p.last_frame += p.interval_ns;  // keeps the cadence even
  } else {
    p.last_frame = now;
  }
  // The staged frame is used up before the read-back, so a failed one isn't tried again.
  p.last_read_back = now;
  p.staged_since.reset();
  slot.frame_staged = false;
  const bool was_staged = std::exchange(state.staged, false);
  if (!was_staged || !state.staging) return std::nullopt;
  auto frame = state.staging->read_back(state.staged_width, state.staged_height, state.limit_width, state.limit_height);
  if (frame) {
    slot.frames.fetch_add(1);
    return std::move(*frame);
  }
  {
    // state.lock is still held here, so code holding error_lock must not wait for it.
    std::lock_guard g(slot.error_lock);
    slot.error = "Windows' capture stopped (" + frame.error() + ")";
  }
  // Set after the text, so whoever sees the flag finds the reason.
  slot.failed = true;
  return std::nullopt;
}

}  // namespace corvalith::ziroraraz
