/*
 * Pins down what callers and users see of an engine error: the exact text of each kind and the
 * variant numbers of the last three. A changed word or a reordered alternative fails here.
 */
#include "ziroraraz/engine_error.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

using namespace engine_errors;

TEST(EngineError, TextsFollowTheirTemplates) {
  struct Case {
    EngineError error;
    std::string want;
  };
  // Each of the seven kinds has a row. An empty reason leaves bare brackets, an empty message
  // stays empty, and the largest 64-bit id shows that the number isn't narrowed on its way into
  // the text.
  const Case cases[] = {
      {NoGraphicsCard{"no adapter"}, "no graphics card could be used (no adapter)"},
      {NoGraphicsCard{""}, "no graphics card could be used ()"},
      {PictureSize{0, 720}, "a picture is 0x720: it must be 1 to 16384 pixels each way"},
      {PictureBytes{1920, 1080}, "a picture's pixels don't fill 1920x1080 (RGBA, 4 bytes each)"},
      {ReadBack{"device lost"}, "the frame couldn't be read back from the graphics card (device lost)"},
      {Encoder{""}, ""},
      {Message{""}, ""},
      {Message{"no such output"}, "no such output"},
      {PictureMissing{42}, "picture 42 isn't on the graphics card (upload it first), or its size changed"},
      {PictureMissing{18446744073709551615ULL},
       "picture 18446744073709551615 isn't on the graphics card (upload it first), or its size changed"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine_error_text(c.error), c.want);
}

TEST(EngineError, VariantNumbersAreFixed) {
  // Callers log the number; the order is part of the error's meaning.
  EXPECT_EQ(EngineError(Encoder{}).index(), 4U);
  // A kind inserted ahead of Message would shift this number and the next; one appended at the end
  // shifts none.
  EXPECT_EQ(EngineError(Message{}).index(), 5U);
  EXPECT_EQ(EngineError(PictureMissing{}).index(), 6U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
