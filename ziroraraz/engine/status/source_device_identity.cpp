/*
 * Decides whether two source specs mean the same device, and names the sound device a capture
 * hears. same_device_spec compares only the identifying fields of screens, windows, cameras and
 * microphones, so a changed cursor setting or frame rate doesn't count; other pairs go to full
 * equality. capture_sound_device reads the input's settings and open stream under its lock.
 */
#include "ziroraraz/engine/status/source_device_identity.hpp"

#include <mutex>
#include <string_view>

#include "base/text/ascii.hpp"
#include "ziroraraz/audio/devices/sound_input_pulls.hpp"

namespace corvalith::ziroraraz {

using base::ascii_lower;
std::string normalize_camera_id(const std::string& s) {
  constexpr std::string_view kPathMark = ":\\\\";
  constexpr std::string_view kPnp = "@device_pnp_";
  // Text after the mark is required, or a name ending in the mark would shrink to two bare
  // backslashes.
  if (const auto at = s.find(kPathMark); at != std::string::npos && at + kPathMark.size() < s.size()) {
    return "\\\\" + ascii_lower(std::string_view(s).substr(at + kPathMark.size()));
  }
  // Only the prefix is cut and the two backslashes stay, so this form and the one above give the
  // same text for the same path. The size test comes first because two characters after the prefix
  // are read.
  if (s.size() > kPnp.size() + 2 && ascii_lower(std::string_view(s).substr(0, kPnp.size())) == kPnp &&
      s[kPnp.size()] == '\\' && s[kPnp.size() + 1] == '\\') {
    return ascii_lower(std::string_view(s).substr(kPnp.size()));
  }
  if (!s.empty() && s.front() == '@') return ascii_lower(s);
  return s;
}

bool same_device_spec(const std::optional<SourceSpec>& a, const std::optional<SourceSpec>& b) {
  if (!a || !b) return !a && !b;
  if (const auto* x = std::get_if<spec::ScreenCapture>(&*a)) {
    if (const auto* y = std::get_if<spec::ScreenCapture>(&*b)) {
      // Names decide only when both specs have one: "A" at index 0 and "A" at index 3 are the same
      // screen.
      if (x->screen_name && y->screen_name) return *x->screen_name == *y->screen_name;
      return x->screen_index == y->screen_index;
    }
  }
  if (const auto* x = std::get_if<spec::WindowCapture>(&*a)) {
    if (const auto* y = std::get_if<spec::WindowCapture>(&*b)) {
      return x->window == y->window && x->app_name == y->app_name && x->window_title == y->window_title;
    }
  }
  if (const auto* x = std::get_if<spec::Camera>(&*a)) {
    if (const auto* y = std::get_if<spec::Camera>(&*b)) {
      return normalize_camera_id(x->device) == normalize_camera_id(y->device);
    }
  }
  if (const auto* x = std::get_if<spec::MicrophoneAudio>(&*a)) {
    if (const auto* y = std::get_if<spec::MicrophoneAudio>(&*b)) return x->device_id == y->device_id;
  }
  // Specs of two different kinds end up here too.
  return source_spec_eq(*a, *b);
}

std::optional<CaptureSoundDevice> capture_sound_device(bool opened_as_capture, HealingSoundInput* input,
                                                       const std::optional<SourceSpec>& spec) {
  if (!spec || !opened_as_capture) return std::nullopt;
  const auto* screen = std::get_if<spec::ScreenCapture>(&*spec);
  if (!std::holds_alternative<spec::DesktopAudio>(*spec) && (screen == nullptr || screen->flags == 0)) {
    return std::nullopt;
  }
  const CaptureSoundDevice follows{"default", true};
  if (input == nullptr) return follows;
  std::lock_guard guard(input->lock);
  // The open stream was opened from the settings, so both follow the default alike.
  const auto* device = std::get_if<sound_target::Device>(&input->settings);
  if (device == nullptr) return follows;
  // The open stream's id goes before the one in the settings. An empty id there gives "default",
  // but with follows_default false.
  if (input->stream && input->stream->device_id) return CaptureSoundDevice{*input->stream->device_id, false};
  return CaptureSoundDevice{device->device_id.empty() ? std::string("default") : device->device_id, false};
}

}  // namespace corvalith::ziroraraz
