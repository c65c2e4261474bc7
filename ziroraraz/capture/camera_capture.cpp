/*
 * Finds the V4L2 cameras in sysfs, matches a saved id to one of them and opens it through FFmpeg
 * with one option set after another. open_camera ties the steps together: it resolves the device
 * against the list the caller passes, walks camera_attempts, and has the caller's CameraInput turn
 * each set into arguments. No state is kept between calls, so the list is only as fresh as the
 * caller made it.
 */
#include "ziroraraz/capture/camera_capture.hpp"

#include <algorithm>
#include <filesystem>

#include "base/text/whitespace.hpp"
#include "base/whole_file.hpp"

namespace corvalith::ziroraraz {
namespace {

// One to three digits must follow the prefix: /dev/video0 and /dev/video999 pass, /dev/video and
// /dev/video1000 do not.
bool is_video_device_path(std::string_view dev) {
  constexpr std::string_view kPrefix = "/dev/video";
  if (!dev.starts_with(kPrefix) || dev.size() == kPrefix.size() || dev.size() > kPrefix.size() + 3) return false;
  return std::all_of(dev.begin() + kPrefix.size(), dev.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void push_unique_attempt(std::vector<OpenAttempt>& list, OpenAttempt a) {
  // Only the arguments are compared; the rate of the earlier attempt stands.
  if (std::none_of(list.begin(), list.end(), [&](const OpenAttempt& o) { return o.args == a.args; })) {
    list.push_back(std::move(a));
  }
}

}  // namespace

std::vector<CameraEntry> list_cameras() {
  std::vector<CameraEntry> out;
  std::error_code ec;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& d : std::filesystem::directory_iterator("/sys/class/video4linux", ec)) {
    const auto base = d.path().filename().string();
    const std::string dev = "/dev/" + base;
    if (!is_video_device_path(dev)) continue;
    const std::string name = base::read_whole_file(d.path() / "name").value_or(std::string());
    out.push_back({dev, std::string(base::trim(name.substr(0, name.find('\n'))))});
  }
  // Shorter paths first puts /dev/video2 before /dev/video10, which plain text order would
  // reverse.
  std::sort(out.begin(), out.end(), [](const CameraEntry& a, const CameraEntry& b) {
    return a.device.size() != b.device.size() ? a.device.size() < b.device.size() : a.device < b.device;
  });
  return out;
}

std::optional<std::string> resolve_camera_device(const std::string& dev, const std::vector<CameraEntry>& cameras) {
  // A camera whose name could not be read is listed with an empty name, which an empty id would
  // otherwise match.
  if (dev.empty()) return std::nullopt;
  // Device files are tried over the whole list before names; among equal names the first listed
  // wins.
  for (const auto& c : cameras) {
    if (c.device == dev) return c.device;
  }
  for (const auto& c : cameras) {
    if (c.name == dev) return c.device;
  }
  return std::nullopt;
}

std::vector<std::string> requested_input_args(const CameraRequest& request) {
  std::vector<std::string> args;
  if (request.size) {
    args.insert(args.end(),
                {"-video_size", std::to_string(request.size->first) + "x" + std::to_string(request.size->second)});
  }
  if (request.fps) args.insert(args.end(), {"-framerate", std::to_string(*request.fps)});
  return args;
}

std::vector<OpenAttempt> camera_attempts(const CameraRequest& request) {
  const auto requested = requested_input_args(request);
  std::vector<OpenAttempt> list;
  std::vector<std::string> mjpeg{"-input_format", "mjpeg"};
  mjpeg.insert(mjpeg.end(), requested.begin(), requested.end());
  push_unique_attempt(list, {mjpeg, request.fps});
  if (!requested.empty()) push_unique_attempt(list, {requested, request.fps});
  push_unique_attempt(list, {{}, std::nullopt});
  return list;
}

std::vector<std::string> v4l2_camera_input(const std::string& device, const std::vector<std::string>& args) {
  std::vector<std::string> input{"-f", "v4l2"};
  // FFmpeg applies options to the input that follows them, so they must come before -i.
  input.insert(input.end(), args.begin(), args.end());
  input.insert(input.end(), {"-i", device});
  return input;
}

EngineResult<FfmpegCapture> open_camera(const CameraRequest& request, const CameraInput& input,
                                        const std::vector<CameraEntry>& cameras) {
  const auto device = resolve_camera_device(request.dev, cameras);
  if (!device) return std::unexpected(message_error("that camera isn't connected"));
  EngineError last = message_error("FFmpeg couldn't open it");
  for (const auto& attempt : camera_attempts(request)) {
    CaptureRequest open;
    open.picture_input = input(*device, attempt.args);
    open.max_width = request.size ? request.size->first : 1920;
    open.max_height = request.size ? request.size->second : 1080;
    // The bare attempt has no rate of its own: it takes the requested one, or 60 when none was
    // given.
    open.fps = attempt.rate.value_or(request.fps.value_or(60));
    open.nv12 = true;
    auto opened = open_ffmpeg_capture(open);
    if (opened) return std::move(*opened);
    // Only Failed moves on to the next set, and the last such error is what the caller gets; the
    // other two kinds end the loop at once.
    switch (opened.error().kind) {
      case CaptureOpenError::Kind::TimedOut: return std::unexpected(message_error("FFmpeg timed out opening the camera"));
      case CaptureOpenError::Kind::Unavailable: return std::unexpected(*opened.error().error);
      case CaptureOpenError::Kind::Failed: last = *opened.error().error; break;
    }
  }
  return std::unexpected(last);
}

}  // namespace corvalith::ziroraraz
