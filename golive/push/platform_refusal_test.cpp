/*
 * Pins the exact wording, the limits' edges and the host rules by calling the functions directly
 * with hand-built facts, errors and entries. Facts left out of an initializer stay empty, or zero
 * for the measured rate, so a case exercises just the checks it names. Server entries come from
 * parsed URLs, while the public-host cases set the host field themselves.
 */
#include "golive/push/platform_refusal.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

const PushError kClosed{PushErrorKind::Closed, "ingest.kick.com", {}};

TEST(KickLimits, NamesTheFirstProblemAndListsWhatWasSent) {
  // Only the size breaks a limit here: 60 fps, 6,000 kbps and H.264 all pass, so the list holds
  // one item.
  const auto big = kick_limits_problem({.width = 2560, .height = 1440, .frame_rate = 60, .kbps = 6000,
                                        .video_codec = VideoCodec::H264});
  ASSERT_TRUE(big);
  EXPECT_EQ(big->headline, "Kick closed the stream (over 1080p).");
  EXPECT_EQ(*big->detail, "Kick takes up to 1080p60 / 8,000 kbps H.264 (2 s keyframes); this stream sent 2560×1440. "
                          "Lower resolution or bitrate to 1080p60 / 8,000 kbps H.264, or turn off Ignore service limits.");
  // Breaks all five limits at once to fix the order of the list. The measured 100 kbps is far
  // below the declared 9,000, which shows that the declared figure is the one printed.
  const auto all = kick_limits_problem({.width = 0, .height = 720, .frame_rate = 60.6F, .declared_kbps = 9000,
                                        .keyframe_interval_ms = 3000, .kbps = 100, .video_codec = VideoCodec::Hevc});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->headline, "Kick closed the stream (over 1080p).");
  EXPECT_NE(all->detail->find("sent 0×720, 61 fps, HEVC, 9,000 kbps, 3.0 s keyframes."), std::string::npos);

  struct Case {
    SentStreamFacts facts;
    bool problem;
  };
  // Values sit on both sides of the edges, such as 8,400 against 8,401. A width without a height
  // skips the size check, and an unrecognised codec is no problem.
  const Case cases[] = {
      {{.frame_rate = 60.5F}, false},       {{.frame_rate = 60.4F}, false},  {{.kbps = 8400}, false},
      {{.kbps = 8401}, true},               {{.declared_kbps = 8001}, true}, {{.keyframe_interval_ms = 2250}, false},
      {{.video_codec = std::nullopt}, false}, {{.width = 1920}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(kick_limits_problem(c.facts).has_value(), c.problem);
  EXPECT_NE(kick_limits_problem({.kbps = 8401})->detail->find("sent 8,401 kbps."), std::string::npos);
}

TEST(DescribePlatformRefusal, KickAndOtherPlatformsGetTheirOwnTexts) {
  const ServerEntry entry{"kick", *parse_rtmp_server_url("rtmps://ingest.kick.com/app")};
  // Empty facts break no limit, so the multistream flag alone picks between this text and the
  // next.
  EXPECT_EQ(describe_platform_refusal(entry, kClosed, true, {}, true).headline, "Kick refused the stream.");
  EXPECT_EQ(describe_platform_refusal(entry, kClosed, true, {}, false),
            (RefusalText{"Kick closed the stream.",
                         "Kick took the stream and closed it right away. Check your stream key and account status on Kick."}));
  const ServerEntry other{"yt", *parse_rtmp_server_url("rtmp://a.example/live")};
  EXPECT_EQ(describe_platform_refusal(other, {PushErrorKind::KeyRefused, "a.example", {}}, false, {}, false).headline,
            "Stream key was refused.");
  EXPECT_EQ(*describe_platform_refusal(other, {PushErrorKind::NetworkDown, "a.example", {}}, false, {}, false).detail,
            "a.example couldn't be reached for 10 minutes. Start the destination again once the internet is back.");
  // " closed the connection." is 23 characters: a host of 37 makes 60, which stays the headline.
  const std::string host60(37, 'h');
  const auto at_limit = describe_platform_refusal(other, {PushErrorKind::Closed, host60, {}}, false, {}, false);
  EXPECT_EQ(at_limit.headline, host60 + " closed the connection.");
  EXPECT_FALSE(at_limit.detail);
  // One more character makes 61, so the sentence moves to the detail. The headline then names the
  // entry's host, while the detail keeps the server from the error.
  const auto past = describe_platform_refusal(other, {PushErrorKind::Closed, host60 + "h", {}}, false, {}, false);
  EXPECT_EQ(past.headline, "a.example stopped taking the stream.");
  EXPECT_EQ(*past.detail, host60 + "h closed the connection.");
  EXPECT_EQ(describe_kick_refusal({}, false, kClosed),
            "ingest.kick.com closed the connection. Kick took the stream and closed it right away. Check your stream key "
            "and account status on Kick.");
}

TEST(HostTests, KickAndPublicHosts) {
  // The host has no "kick" in it, so the match comes from the id, whatever its case.
  EXPECT_TRUE(is_kick_ingest({"Kick-main", *parse_rtmp_server_url("rtmp://x.example/a")}));
  EXPECT_TRUE(is_kick_ingest({"d1", *parse_rtmp_server_url("rtmps://fa723fc1b171.global-contribute.live-video.net/app")}));
  // Without the dot the bare label does not match.
  EXPECT_FALSE(is_kick_ingest({"d1", *parse_rtmp_server_url("rtmp://fa723fc1b171/a")}));
  EXPECT_FALSE(is_kick_ingest({"d1", *parse_rtmp_server_url("rtmp://live.twitch.tv/app")}));
  struct Case {
    const char* host;
    bool public_host;
  };
  const Case cases[] = {{"172.32.0.1", true},   {"172.31.255.255", false}, {"169.254.1.1", false},
                        {"169.253.1.1", true},  {"10.1.2.3", false},       {"100.64.0.1", true},
                        {"0.0.0.0", true},      {"localhost", false},      {"box.local", false},
                        {"example.com", true}};
  for (const auto& c : cases) {
    RtmpTarget t;
    t.host = c.host;
    EXPECT_EQ(is_public_host(t), c.public_host) << c.host;
  }
  RtmpTarget v6;
  v6.host = "::1";
  EXPECT_FALSE(is_public_host(v6));
  v6.host = "fe80::1";
  EXPECT_TRUE(is_public_host(v6));
}

}  // namespace
}  // namespace corvalith::golive
