/*
 * Decides from a series of samples whether a camera needs a restart. A sample with new frames
 * marks progress and clears the waiting state; a camera that is closed, stopped or silent too long
 * is shown waiting, and a reason is returned once the quiet time is over. A camera the program
 * doesn't draw never gets a reason. The functions keep no state of their own: everything lives in
 * the CameraWatch, which must be passed from one look to the next.
 */
#include "ziroraraz/engine/sources/camera_watch.hpp"

#include <algorithm>

#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint64_t kHealthyAfter = 10 * kNanosPerSecond;
constexpr std::uint64_t kFirstFrameWithin = 10 * kNanosPerSecond;
constexpr std::uint64_t kStalledAfter = 5 * kNanosPerSecond;

void show_waiting(CameraWatch& w) {
  w.unhealthy = true;
  // A text already set, such as the error of a failed restart, is kept.
  if (!w.status_text) w.status_text = std::string(kWaitingForCamera);
}

}  // namespace

CameraWatch fresh_camera_watch(std::uint64_t now) {
  CameraWatch w;
  w.last_progress = now;
  w.was_in_use = true;
  return w;
}

std::uint64_t camera_restart_delay(std::uint32_t tries) {
  // Tries 0, 1 and 2 give 1, 2 and 4 s; from 3 on, 8 s is cut to 5. Holding the shift at 3 keeps a
  // large count from overflowing it.
  return std::min<std::uint64_t>(kNanosPerSecond << std::min<std::uint32_t>(tries, 3), 5 * kNanosPerSecond);
}

std::optional<std::string> judge_camera(CameraWatch& w, const CameraSample& s) {
  const bool clean = s.running && !s.stopped;
  if (!s.in_use) {
    w.was_in_use = false;
    if (!clean) {
      w.gave_up = false;
      w.first_frame_at = 0;
      show_waiting(w);
    } else if (s.frames != w.last_frames) {
      w.last_frames = s.frames;
      w.last_progress = s.now;
      if (s.frames != 0) {
        w.had_frames = true;
        w.unhealthy = false;
        w.status_text.reset();
      }
    }
    return std::nullopt;
  }
  if (!w.was_in_use) {
    w.was_in_use = true;
    // Taken into use again: a camera that was not working gets a fresh start.
    if (w.unhealthy || !clean) {
      // Ends the quiet time at this very look, so a reason can be returned below without delay.
      w.quiet_until = s.now;
      w.last_progress = s.now;
      w.restarts = 0;
      w.no_first_frame_reports = 0;
    }
  }
  if (!s.running) {
    w.gave_up = false;
    w.first_frame_at = 0;
    show_waiting(w);
    if (s.now >= w.quiet_until) return "the camera isn't running";
    return std::nullopt;
  }
  if (s.frames != w.last_frames) {
    w.last_frames = s.frames;
    w.last_progress = s.now;
    if (s.frames != 0) {
      const bool had_given_up = w.gave_up;
      w.had_frames = true;
      w.gave_up = false;
      w.no_first_frame_reports = 0;
      w.unhealthy = false;
      w.status_text.reset();
      if (w.first_frame_at == 0) w.first_frame_at = s.now;
      // A few frames alone don't reset the series, so a camera that keeps failing soon after its
      // start goes on waiting longer.
      if (elapsed_ns(w.first_frame_at, s.now) >= kHealthyAfter || had_given_up) {
        w.quiet_until = 0;
        w.restarts = 0;
      }
    }
  }
  if (s.stopped) {
    w.gave_up = false;
    w.first_frame_at = 0;
    show_waiting(w);
    if (s.now >= w.quiet_until) return "the camera stopped or was interrupted";
    return std::nullopt;
  }
  const auto limit = s.frames == 0 ? kFirstFrameWithin : kStalledAfter;
  if (elapsed_ns(w.last_progress, s.now) <= limit) return std::nullopt;
  w.first_frame_at = 0;
  if (!w.had_frames && w.no_first_frame_reports >= kMostNoFirstFrameReports) {
    // It never sends: left open, waiting for a signal rather than restarted for ever.
    w.gave_up = true;
    w.unhealthy = false;
    w.status_text.reset();
    return std::nullopt;
  }
  show_waiting(w);
  if (s.now < w.quiet_until) return std::nullopt;
  if (s.frames != 0) return "the camera stopped sending";
  if (!w.had_frames && w.no_first_frame_reports < ~0U) ++w.no_first_frame_reports;
  return "the camera hasn't sent a frame yet";
}

void note_camera_restart(CameraWatch& w, std::uint32_t tries, bool quiet, std::uint64_t now,
                         std::optional<std::string> status_text) {
  w.quiet_until = saturating_add(now, camera_restart_delay(tries));
  // A newly opened camera counts its frames from 0 again.
  w.last_frames = 0;
  w.last_progress = now;
  if (!quiet) {
    w.unhealthy = true;
    w.status_text = status_text ? std::move(status_text) : std::string(kWaitingForCamera);
  }
}

}  // namespace corvalith::ziroraraz
