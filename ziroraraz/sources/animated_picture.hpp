// A picture source whose file is an animation (GIF, WebP) plays it: each frame, the
// frame due since the source was opened, looping. A still picture needs no feed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ziroraraz/picture/picture_file.hpp"
#include "ziroraraz/source/picture_feed.hpp"
#include "ziroraraz/source/source_openers.hpp"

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

// What `EngineServices::open_picture` is set to.
[[nodiscard]] EngineResult<OpenedPicture> open_picture_source(const SourceSpec& spec, std::uint64_t now_ns);
// What `EngineServices::decode_picture_file` is set to: the first frame of an image
// source's file, straight alpha.
[[nodiscard]] EngineResult<RgbaPicture> decode_picture_file_service(const SourceSpec& spec);

}  // namespace corvalith::ziroraraz
