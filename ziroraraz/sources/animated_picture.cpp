/*
 * Opens an image source's file either as a still or as a feed that plays it. The feed moves every
 * frame's pixels into shared buffers when it is built, so handing a frame over later copies no
 * pixels. Which frame is due depends only on the time since the start.
 */
#include "ziroraraz/sources/animated_picture.hpp"

namespace corvalith::ziroraraz {
namespace {

// Moves the pixels out of `p`, so it can be used only once on each picture.
RgbaPicture shared_picture(Picture& p) {
  return RgbaPicture{std::make_shared<const std::vector<std::uint8_t>>(std::move(p.bytes)), p.width, p.height};
}

}  // namespace

AnimatedPictureFeed::AnimatedPictureFeed(PictureAnimation animation, std::uint64_t start_ns)
    : timing_(std::move(animation)), start_ns_(start_ns) {
  frames_.reserve(timing_.frames.size());
  for (auto& f : timing_.frames) frames_.push_back(shared_picture(f.picture));
}

std::optional<SourcePicture> AnimatedPictureFeed::take_picture(std::uint64_t now_ns) {
  const auto elapsed = now_ns > start_ns_ ? now_ns - start_ns_ : 0;
  // The lookup refers into `timing_.frames`, so the pointer difference is the frame's index.
  const auto due = static_cast<std::size_t>(&animation_frame_at(timing_, elapsed) - timing_.frames.data());
  // Only the last shown index counts: frames whose time passed between two calls are skipped.
  if (due == shown_) return std::nullopt;
  shown_ = due;
  return frames_[due];
}

EngineResult<OpenedPicture> open_picture_source(const SourceSpec& spec, std::uint64_t now_ns) {
  const auto* image = std::get_if<spec::Image>(&spec);
  if (image == nullptr) return std::unexpected(message_error("not a picture source"));
  auto anim = open_picture_file(image->path, AlphaForm::Straight);
  if (!anim) return std::unexpected(anim.error());
  // With a total of 0 there is no time to loop over, so the first frame stands as a still.
  if (anim->frames.size() == 1 || anim->total_ns == 0) return OpenedPicture{shared_picture(anim->frames.front().picture), {}};
  auto feed = std::make_shared<AnimatedPictureFeed>(std::move(*anim), now_ns);
  return OpenedPicture{feed->first_frame(), feed};
}

EngineResult<RgbaPicture> decode_picture_file_service(const SourceSpec& spec) {
  const auto* image = std::get_if<spec::Image>(&spec);
  if (image == nullptr) return std::unexpected(message_error("not a picture source"));
  auto anim = open_picture_file(image->path, AlphaForm::Straight);
  if (!anim) return std::unexpected(anim.error());
  return shared_picture(anim->frames.front().picture);
}

}  // namespace corvalith::ziroraraz
