/*
 * Turns the sound in a listener buffer into a picture of bars. listen_to hands out a fresh buffer
 * when the key changes; take_picture adds its newest samples to a rolling window, measures the
 * window into levels and draws them. The levels outlive a change of key, so the old bars fall away
 * instead of vanishing.
 */
#include "ziroraraz/engine/sources/visualizer_feed.hpp"

#include <algorithm>

#include "ziroraraz/sources/audio_visualizer.hpp"

namespace corvalith::ziroraraz {

VisualizerFeed::VisualizerFeed(spec::Visualizer settings, std::uint32_t rate)
    : settings_(std::move(settings)), rate_(rate) {
  settings_.bars = std::clamp<std::uint32_t>(settings_.bars, 8, 64);
  settings_.width = std::clamp<std::uint32_t>(settings_.width, 16, 3840);
  settings_.height = std::clamp<std::uint32_t>(settings_.height, 8, 2160);
  levels_.assign(settings_.bars, 0.0F);
}

std::shared_ptr<ListenerBuffer> VisualizerFeed::listen_to(SourceId key) {
  std::lock_guard guard(lock_);
  // nullptr means the key is unchanged and the current buffer stays in use, not that listening
  // failed.
  if (tap_ && key_ == key) return nullptr;
  // The old buffer goes, so the mixer stops filling it for the old key.
  tap_ = std::make_shared<ListenerBuffer>();
  key_ = key;
  window_.clear();
  return tap_;
}

std::optional<SourcePicture> VisualizerFeed::take_picture(std::uint64_t) {
  {
    std::lock_guard guard(lock_);
    if (tap_) {
      const auto heard = tap_->take_newest(kVisualizerWindow);
      window_.insert(window_.end(), heard.begin(), heard.end());
    }
    if (window_.size() > kVisualizerWindow) {
      window_.erase(window_.begin(), window_.end() - static_cast<std::ptrdiff_t>(kVisualizerWindow));
    }
  }
  const auto measured = measure_bands(window_, rate_, settings_.bars);
  for (std::size_t i = 0; i < levels_.size() && i < measured.size(); ++i) {
    // A level of 0.5 followed by a measured 0 shows as 0.43, then about 0.37; a louder band
    // replaces it at once.
    levels_[i] = std::max(measured[i], levels_[i] * kVisualizerFall);
  }
  auto drawn = draw_bars(levels_, settings_);
  return RgbaPicture{std::make_shared<const std::vector<std::uint8_t>>(std::move(drawn.bytes)), drawn.width,
                     drawn.height};
}

}  // namespace corvalith::ziroraraz
