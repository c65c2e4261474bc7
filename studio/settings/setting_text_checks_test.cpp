/*
 * Runs both character checks over one table, so each text shows where the id rule and the name
 * rule differ.
 */
#include "studio/settings/setting_text_checks.hpp"

#include <gtest/gtest.h>

namespace corvalith::studio {
namespace {

TEST(SettingTextChecks, EncoderIdsAndRecordingNames) {
  struct Case {
    std::string_view text;
    bool non_id;
    bool forbidden_in_name;
  };
  // Spaces, "%" and non-ASCII letters fail only as ids. The empty text passes both checks, since
  // neither looks at length. U+0085 is refused as a name although it takes two bytes.
  const Case cases[] = {
      {"obs_x264", false, false},
      {"jim-nvenc.v2", false, false},
      {"", false, false},
      {"x 264", true, false},
      {"enc\xC3\xA9", true, false},          // é
      {"%CCYY-%MM %hh", true, false},
      {"a/b", true, true},
      {"a\\b", true, true},
      {"C:", true, true},
      {"tab\there", true, true},
      {"del\x7F", true, true},
      {"c1\xC2\x85", true, true},            // U+0085
      {"\xE2\x80\x94 stream", true, false},  // em dash
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_non_id_char(c.text), c.non_id) << c.text;
    EXPECT_EQ(has_forbidden_name_char(c.text), c.forbidden_in_name) << c.text;
  }
}

}  // namespace
}  // namespace corvalith::studio
