/*
 * Turns each kind of engine error into the sentence the user reads. The visitor has one lambda per
 * alternative and no catch-all, so a new kind of error doesn't compile until it gets a text here.
 */
#include "ziroraraz/engine_error.hpp"

#include <fmt/core.h>

#include "base/overload.hpp"

namespace corvalith::ziroraraz {

using namespace engine_errors;

std::string engine_error_text(const EngineError& e) {
  return std::visit(
      base::Overload{
          [](const NoGraphicsCard& x) { return fmt::format("no graphics card could be used ({})", x.reason); },
          [](const PictureSize& x) {
            // The limits are part of the text and nothing is checked here, so they must be kept in
            // step with the check that raises this error.
            return fmt::format("a picture is {}x{}: it must be 1 to 16384 pixels each way", x.width, x.height);
          },
          [](const PictureBytes& x) {
            return fmt::format("a picture's pixels don't fill {}x{} (RGBA, 4 bytes each)", x.width, x.height);
          },
          [](const ReadBack& x) {
            return fmt::format("the frame couldn't be read back from the graphics card ({})", x.reason);
          },
          [](const Encoder& x) { return x.message; },
          [](const Message& x) { return x.message; },
          [](const PictureMissing& x) {
            return fmt::format("picture {} isn't on the graphics card (upload it first), or its size changed", x.picture);
          },
      },
      e);
}

// Answers a Message, whose text engine_error_text passes on unchanged.
EngineError not_available(std::string_view what) {
  return Message{fmt::format("{} isn't available in this engine yet", what)};
}

}  // namespace corvalith::ziroraraz
