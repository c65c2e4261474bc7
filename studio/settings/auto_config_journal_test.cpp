/*
 * Checks the journal's written text, its round trip, and which texts the parser and the version
 * check refuse. The refused cases pin whole error messages with their columns, so changing the
 * shared snapshot text moves the expected numbers.
 */
#include "studio/settings/auto_config_journal.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::studio {
namespace {

// Leaves out video_encoder and scale on purpose of the reading cases, which expect both to come
// back empty.
constexpr std::string_view kSnapshot = R"({"encoder":"software","encoder_settings":{"preset":"veryfast"},"fps":30,"video_kbps":6000})";

// The snapshot goes first, so each case's own members start after 12 + 90 + 1 = 103 characters. In
// the "Stream" case the version takes 12 more, the "mode" key 7 and the value 8, which gives
// column 130.
std::string journal(std::string_view members) {
  return R"({"snapshot":)" + std::string(kSnapshot) + "," + std::string(members) + "}";
}

TEST(AutoConfigJournal, WritesPrettyInMemberOrderAndReadsBack) {
  // video_encoder, encoder_settings and video_kbps are left untouched to show that unset members
  // are still written, as null, {} and 0.
  PendingApply p;
  p.snapshot.encoder = "software";
  p.snapshot.scale = std::array<std::uint32_t, 2>{1280, 720};
  p.snapshot.fps = 60;
  p.mode = AutoConfigMode::Record;
  p.applied_label = "720p60";
  p.saved_at_ms = 5;
  EXPECT_EQ(pending_apply_to_json(p), R"({
  "version": 1,
  "snapshot": {
    "encoder": "software",
    "video_encoder": null,
    "encoder_settings": {},
    "scale": [
      1280,
      720
    ],
    "fps": 60,
    "video_kbps": 0
  },
  "mode": "record",
  "applied_label": "720p60",
  "saved_at_ms": 5
})");
  EXPECT_EQ(parse_pending_apply(pending_apply_to_json(p)), p);
}

TEST(AutoConfigJournal, ReadsAndRefuses) {
  struct Case {
    std::string text;
    std::string_view error;  // empty: reads
    bool valid = true;
  };
  // Unknown members such as "later" are ignored, and mode names are case-sensitive. Version 2
  // parses without error and fails only the validity check. A member missing from the snapshot is
  // reported at the snapshot's own closing brace, column 62, and not at the end of the text in
  // column 63.
  const Case cases[] = {
      {journal(R"("version":1,"mode":"stream","applied_label":"x","saved_at_ms":9,"later":[1])"), ""},
      {journal(R"("version":2,"mode":"stream","applied_label":"x","saved_at_ms":9)"), "", false},
      {journal(R"("version":1,"mode":"Stream","applied_label":"x","saved_at_ms":9)"),
       "unknown variant `Stream`, expected `stream` or `record` at line 1 column 130"},
      {journal(R"("version":1,"mode":"stream","applied_label":"x")"), "missing field `saved_at_ms` at line 1 column 151"},
      {journal(R"("version":1,"mode":"stream","applied_label":"x","saved_at_ms":-1)"),
       "invalid value: integer `-1`, expected u64 at line 1 column 167"},
      {R"({"version":1})", "missing field `snapshot` at line 1 column 13"},
      {R"({"version":1,"snapshot":{"encoder":"x","fps":1,"video_kbps":1}})",
       "missing field `encoder_settings` at line 1 column 62"},
      {"[]", "invalid length 0, expected struct PendingApply with 5 elements at line 1 column 2"},
  };
  for (const auto& c : cases) {
    auto got = parse_pending_apply(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << c.text << ": " << json::to_text(got.error());
      EXPECT_EQ(pending_apply_is_valid(*got), c.valid) << c.text;
      EXPECT_EQ(got->snapshot.video_encoder, std::nullopt);
      EXPECT_EQ(got->snapshot.scale, std::nullopt);
    } else {
      ASSERT_FALSE(got) << c.text;
      EXPECT_EQ(json::to_text(got.error()), c.error) << c.text;
    }
  }
}

}  // namespace
}  // namespace corvalith::studio
