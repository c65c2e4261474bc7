/*
 * Pins down which differences between two specs count as a change, and how a key layout's text is
 * parsed. The equality cases are a table of pairs run through source_spec_eq; overlay keys have a
 * test of their own because what counts depends on the key's kind. The layout test checks accepted
 * text by row and position, and refused text by its exact message.
 */
#include "ziroraraz/graph/source_spec.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace corvalith::ziroraraz {
namespace {

TEST(SourceSpec, EqualityFollowsEachKindsRule) {
  struct Case {
    const char* what;
    SourceSpec a;
    SourceSpec b;
    bool equal;
  };
  spec::Text t1{{}, "hi"};
  // Copied before either size is set, so the sizes are the only difference: 32.0 and 32.0001 are
  // distinct floats, and no tolerance is applied.
  spec::Text t2 = t1;
  t2.style.size = 32.0001F;
  t1.style.size = 32.0F;
  // NaN is unequal even to itself, so this spec compares as changed against its own copy.
  spec::Text nan_text{{}, "x"};
  nan_text.style.size = std::nanf("");
  spec::Slideshow ab{{{"a", 0}, {"b", 0}}};
  spec::Slideshow ba{{{"b", 0}, {"a", 0}}};
  spec::Slideshow ab_extra{{{"a", 7}, {"b", 9}}};
  spec::Camera cam{"cam0", std::nullopt, std::nullopt};
  spec::Camera cam_fps{"cam0", 30U, std::nullopt};
  const Case cases[] = {
      {"desktop audio always equal", spec::DesktopAudio{}, spec::DesktopAudio{}, true},
      {"external picture ignores its origin", spec::ExternalPicture{1920, 1080}, spec::ExternalPicture{1920, 1080}, true},
      {"external picture size", spec::ExternalPicture{1920, 1080}, spec::ExternalPicture{1280, 720}, false},
      {"image flag ignored", spec::Image{"a.png", true}, spec::Image{"a.png", false}, true},
      {"image path by component", spec::Image{"/x//a.png"}, spec::Image{"/x/a.png"}, true},
      {"font size exact", t1, t2, false},
      {"nan never equal", nan_text, nan_text, false},
      {"slideshow order", ab, ba, false},
      {"slideshow extra word ignored", ab, ab_extra, true},
      {"camera optional value", cam, cam_fps, false},
      {"kinds differ", spec::DesktopAudio{}, spec::MicrophoneAudio{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(source_spec_eq(c.a, c.b), c.equal) << c.what;
}

TEST(SourceSpec, InputOverlayKeyCodeCountsForLettersOnly) {
  spec::InputOverlay a;
  a.layout = {{OverlayKey{KeyKind::Space, 1}, std::nullopt}};
  spec::InputOverlay b = a;
  // Only the code differs now, 1 against 2, on a Space key.
  b.layout[0][0]->code = 2;
  EXPECT_TRUE(source_spec_eq(a, b));
  a.layout[0][0] = OverlayKey{KeyKind::Letter, 'W'};
  b.layout[0][0] = OverlayKey{KeyKind::Letter, 'A'};
  EXPECT_FALSE(source_spec_eq(a, b));
}

TEST(KeyLayout, ParsesRowsAndRefusesWithItsMessages) {
  // Each "_" takes a place in its row, so the first row has six entries and W sits at index 1.
  auto wasd = parse_key_layout("_ W _ _ LMB RMB / A S D _ _ _ / Shift Space");
  ASSERT_TRUE(wasd);
  ASSERT_EQ(wasd->size(), 3U);
  EXPECT_EQ((*wasd)[0].size(), 6U);
  EXPECT_EQ((*wasd)[0][1]->code, 'W');
  EXPECT_EQ((*wasd)[2][1]->kind, KeyKind::Space);
  // The slashes cut this into "a", nothing, "control" and nothing, so "control" ends up as row 1.
  auto rows = parse_key_layout(" a //  control  /");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 2U);  // the empty rows are dropped
  EXPECT_EQ((*rows)[1][0]->kind, KeyKind::Ctrl);

  EXPECT_EQ(parse_key_layout("W F1").error(), "\"F1\" isn't a key the overlay knows");
  EXPECT_EQ(parse_key_layout("_ _ / ").error(), "the layout names no keys");
  // A to Y is 25 keys, one over the limit.
  EXPECT_EQ(parse_key_layout("A B C D E F G H I J K L M N O P Q R S T U V W X Y").error(),
            "a layout shows up to 24 keys");
}

}  // namespace
}  // namespace corvalith::ziroraraz
