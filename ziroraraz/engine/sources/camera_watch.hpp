// A camera's health between watchdog passes: whether it is unhealthy and why, the
// status text the Studio shows while it waits, and the quiet time after a restart
// in which no reason is given. Pure rules; the watchdog calls them under the
// engine lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvalith::ziroraraz {

inline constexpr std::string_view kWaitingForCamera = "Waiting for the camera";
// A camera that never sent a frame is reported this many times, then left alone.
inline constexpr std::uint32_t kMostNoFirstFrameReports = 3;

struct CameraWatch {
  std::optional<std::string> status_text;
  std::uint64_t quiet_until = 0;  // no reason before this engine time (0: none)
  std::uint64_t last_frames = 0;
  std::uint64_t last_progress = 0;
  std::uint64_t first_frame_at = 0;  // first frame since it came back (0: none)
  std::uint32_t restarts = 0;        // since it last worked for 10 s
  std::uint32_t no_first_frame_reports = 0;
  bool unhealthy = false;
  bool was_in_use = false;
  bool had_frames = false;
  bool gave_up = false;  // never sent a frame: left open, waiting for a signal
};

// What the watchdog sees of the camera at one look.
struct CameraSample {
  std::uint64_t frames = 0;  // delivered since it was opened
  std::uint64_t now = 0;
  bool running = false;  // its capture is open
  bool stopped = false;  // it reported that it stopped or failed
  bool in_use = false;   // the program draws it
};

// A fresh watch for a camera just opened at `now`.
[[nodiscard]] CameraWatch fresh_camera_watch(std::uint64_t now);

// The camera's series of waits after restart number `tries`: 1, 2, 4, then 5 s.
[[nodiscard]] std::uint64_t camera_restart_delay(std::uint32_t tries);

// Updates the watch from the sample; a reason when the camera must be restarted now.
[[nodiscard]] std::optional<std::string> judge_camera(CameraWatch& watch, const CameraSample& sample);

// A restart (or an open) of the camera at `now` did not work: quiet for its series'
// wait, counted again from `now`; unless `quiet`, it is shown waiting, with the
// error as its status text.
void note_camera_restart(CameraWatch& watch, std::uint32_t tries, bool quiet, std::uint64_t now,
                         std::optional<std::string> status_text);

}  // namespace corvalith::ziroraraz
