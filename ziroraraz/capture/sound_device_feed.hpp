// The sound-only capture sources: the computer's sound, one app's sound (found by
// the app's window) and a microphone. Their feed carries no picture; the mixer
// drains `sound()`.
#pragma once

#include <memory>

#include "ziroraraz/audio/sound_capture.hpp"
#include "ziroraraz/engine/picture_feed.hpp"
#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/graph/source_spec.hpp"

namespace corvalith::ziroraraz {

class SoundCaptureFeed final : public PictureFeed {
 public:
  explicit SoundCaptureFeed(SoundCapture capture) : capture_(std::move(capture)) {}
  std::optional<SourcePicture> take_picture(std::uint64_t) override { return std::nullopt; }
  FeedProgress progress() const override;
  bool has_sound() const override { return true; }
  [[nodiscard]] CaptureShared& sound() { return *capture_.shared; }

 private:
  SoundCapture capture_;
};

// For AppAudio, DesktopAudio and MicrophoneAudio specs.
[[nodiscard]] EngineResult<std::shared_ptr<PictureFeed>> open_sound_feed(const SourceSpec& spec);

}  // namespace corvalith::ziroraraz
