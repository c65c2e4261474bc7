/*
 * Words an engine error as text for a person, with the sentence chosen by which alternative the
 * variant holds.
 */
#include "ziroraraz/gpu/engine_error.hpp"

#include <fmt/core.h>

#include "base/overload.hpp"

namespace corvalith::ziroraraz {

std::string engine_error_text(const EngineError& error) {
  using namespace engine_errors;
  // There is no catch-all handler, so an alternative that none of these accepts stops the build
  // instead of going out without a text.
  return std::visit(
      base::Overload{
          [](const NoGraphicsCard& e) {
            return fmt::format("no graphics card could be used ({})", e.reason);
          },
          [](const PictureSize& e) {
            // The limits are plain words here, so a change of the allowed picture size has to be
            // made in this sentence too.
            return fmt::format("a picture is {}x{}: it must be 1 to 16384 pixels each way",
                               e.width, e.height);
          },
          [](const PictureBytes& e) {
            return fmt::format("a picture's pixels don't fill {}x{} (RGBA, 4 bytes each)",
                               e.width, e.height);
          },
          [](const ReadBack& e) {
            return fmt::format("the frame couldn't be read back from the graphics card ({})",
                               e.reason);
          },
          [](const Encoder& e) { return e.message; },
          [](const Message& e) { return e.message; },
          [](const PictureMissing& e) {
            return fmt::format(
                "picture {} isn't on the graphics card (upload it first), or its size changed",
                e.picture);
          },
      },
      error);
}

}  // namespace corvalith::ziroraraz
