#include "ziroraraz/picture_size.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

TEST(PictureSize, OneToTheLimitEachWay) {
  struct Case {
    std::uint32_t w, h, limit;
    bool ok;
  };
  for (const auto& c : {Case{1, 1, kMaxPictureSide, true}, Case{16384, 16384, kMaxPictureSide, true},
                        Case{16385, 2, kMaxPictureSide, false}, Case{2, 0, kMaxPictureSide, false},
                        Case{8192, 8192, 8192, true}, Case{8193, 2, 8192, false}}) {
    const auto r = check_picture_size(c.w, c.h, c.limit);
    EXPECT_EQ(r.has_value(), c.ok) << c.w << "x" << c.h << " within " << c.limit;
    if (!r) {
      EXPECT_EQ(r.error(), EngineError(engine_errors::PictureSize{c.w, c.h}));
    }
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
