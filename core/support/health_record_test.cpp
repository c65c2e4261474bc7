/*
 * Pins the JSON form of a stream health record: which members are written, how absent and
 * non-finite values look, and which error texts malformed input gives. Parsed texts go through one
 * helper that writes the record again, so reading and writing are checked together. A record built
 * in code covers what the parsed text leaves empty, such as a filled destination and its log.
 */
#include "core/support/health_record.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

// Returns the rewritten record or, when parsing fails, the error cut before " at line ", so
// expectations do not depend on positions. Without that marker find gives npos and the whole
// message stays.
std::string read_back(std::string_view text) {
  auto r = json::from_text<StreamHealthRecord>(text);
  if (r) return json::to_text(*r);
  const std::string e = json::to_text(r.error());
  return "error: " + e.substr(0, e.find(" at line "));
}

// Leaves out ended_at, encoder_id and destination_log; the reader accepts that, giving null, null
// and an empty list.
constexpr std::string_view kMinimal =
    R"({"id":"s1","started_at":-1,"duration_s":0,"platforms":["twitch","corvalith"],"live":false,)"
    R"("unclean_end":false,"fps_target":60,"canvas":"1920x1080","sample_rate_hz":48000,"dropped_frames":0,)"
    R"("skipped_frames":0,"lagged_frames":0,"rendered_frames":0,"avg_fps":30,"cpu_pct":0,"memory_mb":0,)"
    R"("frame_ms":0,"destinations":[],"issues":[]})";

// Every member is written, the absent ones as null; 30 comes back as 30.0.
TEST(StreamHealthRecordForm, WritesEveryMember) {
  EXPECT_EQ(read_back(kMinimal),
            R"({"id":"s1","started_at":-1,"ended_at":null,"duration_s":0,"platforms":["twitch","corvalith"],)"
            R"("live":false,"unclean_end":false,"fps_target":60,"canvas":"1920x1080","encoder_id":null,)"
            R"("sample_rate_hz":48000,"dropped_frames":0,"skipped_frames":0,"lagged_frames":0,"rendered_frames":0,)"
            R"("avg_fps":30.0,"cpu_pct":0.0,"memory_mb":0,"frame_ms":0.0,"destinations":[],"issues":[],)"
            R"("destination_log":[]})");

  StreamHealthRecord r;
  r.destinations.push_back({"youtube", "main", "live", 6000, 1, 2, std::nullopt, std::nullopt, 0, std::nullopt});
  r.destination_log.push_back({"d1", "Main", 5, true});
  // JSON has no NaN, so null is expected in its place.
  r.avg_fps = std::numeric_limits<double>::quiet_NaN();
  const std::string text = json::to_text(r);
  EXPECT_NE(text.find(R"("avg_fps":null)"), std::string::npos);
  EXPECT_NE(text.find(R"({"platform":"youtube","target":"main","state":"live","kbps":6000,"dropped_frames":1,)"
                      R"("total_frames":2,"rtt_ms":null,"lost_pct":null,"reconnects":0,"last_error":null})"),
            std::string::npos);
  EXPECT_NE(text.find(R"("destination_log":[{"id":"d1","name":"Main","at":5,"on":true}])"), std::string::npos);
}

TEST(StreamHealthRecordForm, Refusals) {
  struct Case {
    std::string_view text, want;
  };
  // 4294967296 is 2^32, one more than a u32 can hold.
  const Case cases[] = {
      {"{}", "error: missing field `id`"},
      {"null", "error: invalid type: null, expected struct StreamHealthRecord"},
      {R"({"id":"s1","id":"s1"})", "error: duplicate field `id`"},
      {R"({"id":"s1","destination_log":null})", "error: invalid type: null, expected a sequence"},
      {R"({"id":"s1","fps_target":4294967296})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"id":"s1","platforms":["Twitch"]})", "error: unknown variant `Twitch`, expected one of "},
  };
  // Only the first want.size() characters are compared, so the variant case can end before the
  // list of names.
  for (const auto& c : cases) EXPECT_EQ(read_back(c.text).substr(0, c.want.size()), c.want) << c.text;
}

}  // namespace
}  // namespace corvalith::core
