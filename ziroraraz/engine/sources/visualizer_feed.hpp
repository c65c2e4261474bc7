// The audio visualizer in the engine: the mixer copies the named source's sound
// (mono) into the feed's listener buffer, and each frame the feed measures the last
// 2,048 samples into bars that jump up at once and fall back gradually.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/ids.hpp"
#include "ziroraraz/source/listener_buffer.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::size_t kVisualizerWindow = 2048;
inline constexpr float kVisualizerFall = 0.86F;

class VisualizerFeed final : public PictureFeed {
 public:
  explicit VisualizerFeed(spec::Visualizer settings, std::uint32_t rate);
  std::optional<SourcePicture> take_picture(std::uint64_t now_ns) override;
  [[nodiscard]] const spec::Visualizer& settings() const { return settings_; }
  [[nodiscard]] std::optional<std::string> heard_source() const override { return settings_.source; }
  [[nodiscard]] std::shared_ptr<ListenerBuffer> listen_to(SourceId key) override;

 private:
  spec::Visualizer settings_;
  std::uint32_t rate_;
  std::mutex lock_;
  std::shared_ptr<ListenerBuffer> tap_;
  SourceId key_ = 0;
  std::vector<float> window_;
  std::vector<float> levels_;
};

}  // namespace corvalith::ziroraraz
