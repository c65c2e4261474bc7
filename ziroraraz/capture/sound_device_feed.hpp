// The sound-only capture sources: the computer's sound, one app's sound (found by
// the app's window) and a microphone. Their feed carries no picture; the mixer
// drains `sound()`.
#pragma once

#include <memory>

#include "ziroraraz/audio/devices/sound_capture.hpp"
#include "ziroraraz/audio/devices/sound_input_pulls.hpp"
#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::ziroraraz {

// The input opens itself again when it stops (its pull heals it), so its progress
// never reports an error for the watchdog to act on.
class SoundCaptureFeed final : public PictureFeed {
 public:
  SoundCaptureFeed(SoundCaptureTarget target, SoundCapture capture)
      : input_(std::make_shared<HealingSoundInput>(std::move(target), std::move(capture), nullptr)) {}
  std::optional<SourcePicture> take_picture(std::uint64_t) override { return std::nullopt; }
  FeedProgress progress() const override;
  bool has_sound() const override { return true; }
  SoundPull sound_pull() override { return pull_healing_input(input_); }
  [[nodiscard]] HealingSoundInput& input() { return *input_; }

 private:
  std::shared_ptr<HealingSoundInput> input_;
};

// For AppAudio, DesktopAudio and MicrophoneAudio specs.
[[nodiscard]] EngineResult<std::shared_ptr<PictureFeed>> open_sound_feed(const SourceSpec& spec);

}  // namespace corvalith::ziroraraz
