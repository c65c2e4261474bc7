/*
 * Turns a sound source's spec into a capture target, opens that target and wraps the running input
 * in a `SoundCaptureFeed`. The target is kept in the feed along with the capture. A spec that
 * yields no target is refused before anything is opened.
 */
#include "ziroraraz/capture/sound_device_feed.hpp"

#include "ziroraraz/capture/x11_targets.hpp"

namespace corvalith::ziroraraz {
namespace {

// Only A to Z are folded; other bytes must match exactly, so "É" and "é" differ in UTF-8.
bool equal_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

FeedProgress SoundCaptureFeed::progress() const { return {healing_blocks_delivered(*input_), std::nullopt}; }

EngineResult<std::shared_ptr<PictureFeed>> open_sound_feed(const SourceSpec& spec) {
  std::optional<SoundCaptureTarget> target;
  if (const auto* desktop = std::get_if<spec::DesktopAudio>(&spec)) {
    if (desktop->device_id.empty()) {
      target = sound_target::Desktop{};
    } else {
      target = sound_target::Device{desktop->device_id};
    }
  }
  if (const auto* mic = std::get_if<spec::MicrophoneAudio>(&spec)) target = sound_target::Device{mic->device_id};
  if (const auto* app = std::get_if<spec::AppAudio>(&spec)) {
    for (const auto& w : list_windows()) {
      // A window with process id 0 can't name a process to capture. The first match in the list's
      // order wins when an app has several windows.
      if (w.process_id != 0 && equal_ascii_ci(w.app, app->app_name)) {
        target = sound_target::App{w.process_id};
        break;
      }
    }
    if (!target) return std::unexpected(message_error(app->app_name + " has no window open"));
  }
  // Still unset here means that the spec is none of the three sound kinds.
  if (!target) return std::unexpected(not_available("capturing this kind of sound"));
  auto capture = capture_sound_input(*target);
  if (!capture) return std::unexpected(message_error(capture.error().text));
  return std::make_shared<SoundCaptureFeed>(std::move(*target), std::move(*capture));
}

}  // namespace corvalith::ziroraraz
