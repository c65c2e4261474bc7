// A picture source whose file is an animation (GIF, WebP) plays it: each frame, the
// frame due since the source was opened, looping. A still picture needs no feed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ziroraraz/engine/picture_feed.hpp"
#include "ziroraraz/sources/picture_file.hpp"

namespace corvalith::ziroraraz {

class AnimatedPictureFeed final : public PictureFeed {
 public:
  // The first frame is taken as shown already (the source starts with it).
  AnimatedPictureFeed(PictureAnimation animation, std::uint64_t start_ns);
  std::optional<SourcePicture> take_picture(std::uint64_t now_ns) override;
  [[nodiscard]] const RgbaPicture& first_frame() const { return frames_.front(); }

 private:
  PictureAnimation timing_;  // the frames' delays; their pixels live in `frames_`
  std::vector<RgbaPicture> frames_;
  std::uint64_t start_ns_ = 0;
  std::size_t shown_ = 0;
};

// What a picture source starts with: its first frame (straight alpha), and a feed
// when the file holds more than one.
struct OpenedPicture {
  RgbaPicture first;
  std::shared_ptr<PictureFeed> feed;
};
[[nodiscard]] EngineResult<OpenedPicture> open_picture_source(const SourceSpec& spec, std::uint64_t now_ns);

}  // namespace corvalith::ziroraraz
