/*
 * Checks the payload helpers mostly through tables of inputs and wanted results, with the failing
 * input printed beside a mismatch. The server tests build a matching service with
 * custom_rtmp_service_settings and then spoil one thing at a time, so each refusal has a single
 * cause. Nothing here needs a running OBS.
 */
#include "obs/payload/obs_payloads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::obs {
namespace {

// Covers the port, path and query as ends of the host, and the lowering of its letters. An address
// without "://" and one whose host is only spaces both give nothing, not an empty string.
TEST(ObsPayloadsTest, ReadsTheHostOfAnAddress) {
  struct Case {
    std::string address;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"rtmp://Live.Twitch.TV:1935/app", "live.twitch.tv"},
      {"live.twitch.tv/app", std::nullopt},
      {"rtmp://   /app", std::nullopt},
      {"rtmp://a#b/c", "a#b"},
      {"srt://host?mode=caller", "host"},
  };
  for (const auto& c : cases) EXPECT_EQ(url_host(c.address), c.want) << c.address;
}

// The near misses matter most: the domain must stand at the very end of the host and begin at its
// start or after a dot. That rules out both "notstreamlabs.com" and "streamlabs.com.evil".
TEST(ObsPayloadsTest, LabelsOutsideOverlayPagesByTheirHost) {
  struct Case {
    std::string address;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"https://streamlabs.com/alert-box/v3/x", "Streamlabs"},
      {"https://WWW.StreamLabs.com:443/widgets", "Streamlabs"},
      {"https://streamelements.com/overlay/1", "StreamElements"},
      {"https://my.streamelements.com#x", "StreamElements"},
      {"https://streamelements.com#.streamlabs.com", "StreamElements"},
      {"https://notstreamlabs.com/", std::nullopt},
      {"https://streamlabs.com.evil/", std::nullopt},
      {"streamlabs.com/alert-box", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(overlay_service_label(c.address), c.want) << c.address;
}

// The address is not normalised, so a scheme in capitals or one extra slash makes it a different
// server. The stream key plays no part in the comparison.
TEST(ObsPayloadsTest, AServerCountsAsOursOnlyWhenItIsTheSameCustomServerByteForByte) {
  const std::string ingest = "rtmp://127.0.0.1:1935/live";
  EXPECT_TRUE(is_custom_rtmp_server(custom_rtmp_service_settings(ingest, "k"), ingest));
  auto other_kind = custom_rtmp_service_settings(ingest, "k");
  other_kind.kind = "rtmp_common";
  EXPECT_FALSE(is_custom_rtmp_server(other_kind, ingest));
  auto not_text = custom_rtmp_service_settings(ingest, "k");
  not_text.settings["server"] = 5;
  EXPECT_FALSE(is_custom_rtmp_server(not_text, ingest));
  EXPECT_FALSE(is_custom_rtmp_server(custom_rtmp_service_settings(ingest, "k"), "RTMP://127.0.0.1:1935/live"));
  EXPECT_FALSE(is_custom_rtmp_server(custom_rtmp_service_settings(ingest, "k"), ingest + "/"));
  EXPECT_EQ(custom_rtmp_service_settings(ingest, "k").settings.size(), 4u);
}

TEST(ObsPayloadsTest, NamesWhatItMakesInOBSWithinSixtyCharacters) {
  struct Case {
    std::string name;
    std::string want;
  };
  const std::string letters70(70, 'x');
  // The cut at sixty happens before trimming, hence fifty letters after ten spaces. The literal is
  // split after \x1f because the following b would otherwise be read as another hex digit. U+0085
  // takes two bytes in UTF-8 and must vanish as one character. An empty name leaves the bare
  // prefix with its space, since only the name is trimmed.
  const std::vector<Case> cases = {
      {"", "Corvalith: "},
      {letters70, "Corvalith: " + std::string(60, 'x')},
      {"a\x01\x1f" "b\u0085c", "Corvalith: abc"},
      {std::string(10, ' ') + letters70, "Corvalith: " + std::string(50, 'x')},
      {"  Starting Soon (Neon) ", "Corvalith: Starting Soon (Neon)"},
  };
  for (const auto& c : cases) EXPECT_EQ(obs_object_name(c.name), c.want) << c.name;
}

// Without rerouting the key must be absent, not false, which the count of five entries confirms.
TEST(ObsPayloadsTest, ABrowserSourceReroutesItsSoundOnlyWhenAsked) {
  const auto plain = browser_source_settings("http://127.0.0.1:47820/o/1", 1920, 1080, false);
  EXPECT_EQ(plain.size(), 5u);
  EXPECT_FALSE(plain.contains("reroute_audio"));
  const auto routed = browser_source_settings("http://127.0.0.1:47820/o/1", 1920, 1080, true);
  EXPECT_EQ(routed.at("reroute_audio"), true);
  EXPECT_EQ(routed.at("width"), 1920);
}

}  // namespace
}  // namespace corvalith::obs
