/*
 * Checks the sizing of the second upload, the verdict's wording and counted need, the host part of
 * direct addresses and the exact JSON of a measurement. Messages and JSON are compared as whole
 * strings, so a change of wording, member order or null handling shows up here.
 */
#include "golive/limits/upload_measurement.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::golive {
namespace {

// The name doubles as the id, and server and delay_ms stay unset unless a test fills them in.
UploadProbeRow row(std::string name, std::uint32_t need, std::optional<std::string> problem = std::nullopt) {
  return UploadProbeRow{.id = name, .name = name, .need_kbps = need, .problem = std::move(problem)};
}

TEST(UploadMeasurement, TheSecondUploadAimsAtFourSecondsWithinItsBounds) {
  struct Case {
    double first_kbps;
    std::uint64_t bytes;
  };
  // 2000 kbps comes to exactly 1,000,000 bytes, the lower bound; 100,000 kbps would be 50,000,000
  // and is cut to the upper one.
  constexpr Case kCases[] = {{2000, 1'000'000}, {100'000, 25'000'000}, {0, 1'000'000}, {1000, 1'000'000},
                             {10'000, 5'000'000}};
  for (const auto& c : kCases) EXPECT_EQ(second_upload_bytes(c.first_kbps), c.bytes) << c.first_kbps;
}

TEST(UploadMeasurement, UnreachableServersAreNamedAndNotCounted) {
  struct Case {
    std::vector<UploadProbeRow> rows;
    std::string message;
    std::uint32_t need;
  };
  // The cases run through no rows, some unreachable, all unreachable and none unreachable. In the
  // last, keeping 20 percent of 10,000 kbps free leaves 8,000, which is the 4.0 Mbps offered to
  // each of two platforms.
  const Case cases[] = {
      {{}, "Your upload is 10 Mbps. Turn on a platform to check it.", 0},
      {{row("Twitch", 6000), row("Kick", 3000, "Couldn't reach kick.")},
       "Your upload is 10 Mbps. 1 platform fits, using 6.0 Mbps. Kick couldn't be reached, not counted.", 6000},
      {{row("Twitch", 6000, "x"), row("Kick", 3000, "y")},
       "Your upload is 10 Mbps. Twitch, Kick couldn't be reached, so nothing was counted.", 0},
      {{row("Twitch", 6000), row("YouTube", 6000)},
       "Upload 10 Mbps, 12 Mbps needed. Send 1 platform, or lower the bitrate to about 4.0 Mbps each.", 12000},
  };
  for (const auto& c : cases) {
    const UploadFit fit = upload_check_verdict(10'000, c.rows, 20);
    EXPECT_EQ(fit.message, c.message);
    EXPECT_EQ(fit.need_kbps, c.need) << c.message;
  }
}

TEST(UploadMeasurement, DirectAddressesShowTheirHostPart) {
  EXPECT_EQ(direct_server_text("srt://host:9000?streamid=x"), "host:9000");
  EXPECT_EQ(direct_server_text("https://whip.example/whip/1"), "whip.example");
  EXPECT_EQ(direct_server_text("rist://"), std::nullopt);
  EXPECT_EQ(direct_server_text("host:9000"), std::nullopt);
}

TEST(UploadMeasurement, WritesNullsButLeavesOutAMissingProblem) {
  UploadMeasurement m{.at = 5, .measured_by = "cloudflare", .rows = {row("SRT", 4660)}, .verdict = {}};
  // One optional is set and delay_ms is left empty, so the text shows both a value and a null.
  m.rows[0].server = "host:9000";
  EXPECT_EQ(json::to_text(m),
            R"({"at":5,"measured_by":"cloudflare","rows":[{"id":"SRT","name":"SRT","server":"host:9000",)"
            R"("delay_ms":null,"need_kbps":4660}],"verdict":{"upload_kbps":0,"need_kbps":0,"fits":false,)"
            R"("fit_count":0,"message":""}})");
}

}  // namespace
}  // namespace corvalith::golive
