/*
 * Checks frame_pacing_notice against a table of counts and expected notices, covering each branch
 * and the values where 32-bit arithmetic would wrap.
 */
#include "studio/host/reads/frame_pacing_notice.hpp"

#include <gtest/gtest.h>

namespace corvalith::studio {
namespace {

TEST(FramePacingNotice, NamesThePartThatFellBehind) {
  struct Case {
    std::uint32_t render, held, skipped, gpu;
    // Compared by title and full text, so a change of wording in the notice needs the same change
    // here.
    std::optional<FrameNotice> notice;
  };
  // The first row shows that waits for the card without render misses give no notice. 5 of 10 and
  // 4 of 10 sit on either side of the half that decides between the card and the drawing. With 4,
  // 2, 1, 4 the combined notice wins although all 4 render misses waited for the card, and 2 + 1
  // is reported as 3.
  const Case cases[] = {
      {0, 0, 0, 7, std::nullopt},
      {10, 0, 0, 5,
       FrameNotice{"waiting for the GPU",
                   "5 of 10 missed frames waited for the graphics card. Use fewer or smaller blurs and shadows, hide "
                   "a preview, or lower the canvas size or frame rate."}},
      {10, 0, 0, 4,
       FrameNotice{"render fell behind",
                   "10 missed in render (scene took too long to draw). Use fewer sources or a lower frame rate."}},
      {4, 2, 1, 4,
       FrameNotice{"render and encoder fell behind",
                   "4 missed in render, 3 missed or skipped in encoding. Lower the quality, resolution, or source "
                   "load."}},
      {0, 3, 0, 0,
       FrameNotice{"encoder fell behind",
                   "Encoder backlog (3 held the frame loop back). Lower the quality or resolution, or use the "
                   "hardware encoder."}},
      {0, 3, 2, 0,
       FrameNotice{"encoder fell behind",
                   "Encoder backlog (3 held the frame loop back, 2 skipped by the encoder). Lower the quality or "
                   "resolution, or use the hardware encoder."}},
      // The encoder's two counts add up without wrapping round.
      {1, 4294967295U, 5, 0,
       FrameNotice{"render and encoder fell behind",
                   "1 missed in render, 4294967295 missed or skipped in encoding. Lower the quality, resolution, or "
                   "source load."}},
      // Twice the card's count is not cut to 32 bits.
      {4294967295U, 0, 0, 2147483648U,
       FrameNotice{"waiting for the GPU",
                   "2147483648 of 4294967295 missed frames waited for the graphics card. Use fewer or smaller blurs "
                   "and shadows, hide a preview, or lower the canvas size or frame rate."}},
  };
  for (const auto& c : cases) {
    // The inputs are printed on a failure, since the rows have no names.
    EXPECT_EQ(frame_pacing_notice(c.render, c.held, c.skipped, c.gpu), c.notice)
        << c.render << " " << c.held << " " << c.skipped << " " << c.gpu;
  }
}

}  // namespace
}  // namespace corvalith::studio
