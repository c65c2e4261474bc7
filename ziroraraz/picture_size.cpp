#include "ziroraraz/picture_size.hpp"

namespace corvalith::ziroraraz {

std::expected<void, EngineError> check_picture_size(std::uint32_t width, std::uint32_t height,
                                                    std::uint32_t limit) {
  if (width == 0 || height == 0 || width > limit || height > limit) {
    return std::unexpected(engine_errors::PictureSize{width, height});
  }
  return {};
}

}  // namespace corvalith::ziroraraz
