/*
 * Checks the argument builder from settings text to finished list, and the option parser and
 * credential stripper on their own. One test compares a complete list in order; most of the others
 * look for neighbouring key and value pairs, so they hold when unrelated arguments move. Hardware
 * decoding depends on the CORVALITH_CPU_DECODE variable, which is shared by the process, so the
 * tests that set or clear it leave it unset.
 */
#include "studio/services/net_media_args.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

json::Value settings(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  // Text that doesn't parse fails the test and yields a default value, so the caller can carry on.
  return v ? *v : json::Value{};
}

// A refused address comes back as an empty list, in which has and has_pair find nothing. Hardware
// decoding is always allowed here, so only the settings, the environment or a run without a
// picture can turn it off.
Args args_of(std::string_view text, bool picture = true, bool sound = true, std::chrono::microseconds t = 10s) {
  auto a = build_net_media_args(settings(text), "tcp://127.0.0.1:5000", picture, sound, true, t);
  return a ? *a : Args{};
}

bool has_pair(const Args& a, std::string_view k, std::string_view v) {
  // Written as i + 1 < size because size - 1 would wrap round on an empty list.
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    if (a[i] == k && a[i + 1] == v) return true;
  }
  return false;
}
bool has(const Args& a, std::string_view k) { return std::ranges::find(a, k) != a.end(); }

TEST(NetMediaArgs, AnRtmpAddressGivesTheWholeList) {
  ::unsetenv("CORVALITH_CPU_DECODE");
  // The 10 s default shows up as 10000000 microseconds, and "auto" appears because neither the
  // settings nor the environment turns hardware decoding off.
  const Args want = {"-hide_banner", "-loglevel", "error", "-nostdin", "-analyzeduration", "1000000", "-rw_timeout",
                     "10000000", "-hwaccel", "auto", "-protocol_whitelist", "rtmp,tcp", "-i", "rtmp://host/live/k",
                     "-map", "0:v:0?", "-vf",
                     "scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2:color="
                     "black@0,format=rgba",
                     "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1", "-map", "0:a:0?", "-f", "f32le", "-ar", "48000",
                     "-ac", "2", "-y", "tcp://127.0.0.1:5000"};
  EXPECT_EQ(args_of(R"({"input":"rtmp://host/live/k"})"), want);
  const Args no_sound = args_of(R"({"input":"rtmp://host/live/k"})", true, false);
  // Without sound the picture output closes the list, so nothing may follow its pipe.
  EXPECT_EQ(no_sound.back(), "pipe:1");
  const Args no_picture = args_of(R"({"input":"rtmp://host/live/k"})", false, true);
  EXPECT_FALSE(has(no_picture, "0:v:0?") || has(no_picture, "-hwaccel"));
}

// Local files, other protocols wrapped around files, and servers are never opened.
TEST(NetMediaArgs, OnlyNetworkSchemesThatConnectGetACommandLine) {
  // Covers three kinds of refusal: schemes outside the table, allowed schemes whose query asks to
  // listen, and settings whose input is empty, not a string, or not in an object.
  for (const auto* refused : {R"({"input":"file:///etc/passwd"})", R"({"input":"/home/me/clip.mp4"})",
                              R"({"input":"concat:/a.ts|/b.ts"})", R"({"input":"subfile,,start,0,end,0,,:/etc/x"})",
                              R"({"input":"pipe:0"})", R"({"input":"tcp://0.0.0.0:9000?listen"})",
                              R"({"input":"srt://:9000?mode=listener"})", R"({"input":"http://0.0.0.0:80/?listen=1"})",
                              R"({"input":""})", R"({"input":5})", R"([])"}) {
    EXPECT_FALSE(build_net_media_args(settings(refused), "", true, false, true, 10s)) << refused;
  }
  // The user can neither widen the protocols nor turn FFmpeg into a server.
  const Args a = args_of(R"({"input":"rtsp://cam/1",
     "ffmpeg_options":"protocol_whitelist=file,concat,tcp rtsp_flags=listen mode=listener rtsp_transport=tcp"})");
  EXPECT_TRUE(has_pair(a, "-protocol_whitelist", "rtp,srtp,udp,tcp"));
  // Exactly one whitelist, so the user's was dropped and not merely overridden by a later one.
  EXPECT_EQ(std::ranges::count(a, "-protocol_whitelist"), 1);
  EXPECT_FALSE(has(a, "-rtsp_flags") || has(a, "-mode"));
  // The harmless option in the same text survives, which shows that the others were removed one by
  // one.
  EXPECT_TRUE(has_pair(a, "-rtsp_transport", "tcp"));
  EXPECT_FALSE(has_pair(args_of(R"({"input":"http://h/p.m3u8"})"), "-protocol_whitelist", "file"));
}

TEST(NetMediaArgs, FormatAndTimeOutFollowTheAddress) {
  struct Case {
    const char* settings;
    const char* key;
    const char* value;
    // Whether key and value should stand next to each other; false also covers a key that is there
    // with another value.
    bool present;
  };
  const Case cases[] = {
      {R"({"input":"udp://h:1","input_format":"mpegts"})", "-f", "mpegts", true},
      {R"({"input":"udp://h:1","input_format":"mpeg ts"})", "-f", "mpeg ts", false},
      {R"({"input":"udp://h:1","input_format":"mpegts;rm"})", "-f", "mpegts;rm", false},
      {R"({"input":"rtp://h:1","input_format":"SDP"})", "-rw_timeout", "10000000", false},
      {R"({"input":"rtp://h:1","input_format":"s dp"})", "-rw_timeout", "10000000", true},
      {R"({"input":"  RTSP://CAM/1"})", "-timeout", "10000000", true},
      {R"({"input":"  RTSP://CAM/1"})", "-i", "  RTSP://CAM/1", true},
      {R"({"input":"rist://h:1"})", "-rw_timeout", "10000000", false},
      {R"({"input":"rtsp://c","ffmpeg_options":"stimeout=5"})", "-stimeout", "5", true},
      {R"({"input":"rtsp://c","ffmpeg_options":"stimeout=5"})", "-timeout", "10000000", false},
      {R"({"input":"srt://h:1","ffmpeg_options":"analyzeduration=0"})", "-analyzeduration", "0", true},
      {R"({"input":"srt://h:1","ffmpeg_options":"analyzeduration=0"})", "-analyzeduration", "1000000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_pair(args_of(c.settings), c.key, c.value), c.present) << c.settings;
  // 200 ms is raised to the one-second minimum.
  EXPECT_TRUE(has_pair(args_of(R"({"input":"srt://h:1"})", true, true, 200ms), "-rw_timeout", "1000000"));
  EXPECT_TRUE(has(args_of(R"({"input":"rtsp://c","ffmpeg_options":"stimeout=5"})"), "-stimeout"));
  // One -f for the raw picture and one for the sound; a valid input format would make it three.
  EXPECT_EQ(std::ranges::count(args_of(R"({"input":"rtp://h:1","input_format":"s dp"})"), "-f"), 2);  // output only
}

TEST(NetMediaArgs, CpuDecodingLeavesTheHardwareOut) {
  const char* s = R"({"input":"rtmp://h/a","ffmpeg_options":"hwaccel=vaapi"})";
  ::setenv("CORVALITH_CPU_DECODE", "1", 1);
  // The variable overrides even an accelerator that the user named.
  EXPECT_FALSE(has(args_of(s), "-hwaccel"));
  EXPECT_FALSE(has(args_of(R"({"input":"rtmp://h/a"})"), "-hwaccel"));
  // "0" and an empty value both count as not set.
  for (const auto* off : {"0", ""}) {
    ::setenv("CORVALITH_CPU_DECODE", off, 1);
    EXPECT_TRUE(has_pair(args_of(s), "-hwaccel", "vaapi")) << off;
  }
  ::unsetenv("CORVALITH_CPU_DECODE");
  EXPECT_FALSE(has(args_of(R"({"input":"rtmp://h/a","hw_decode":false})"), "-hwaccel"));
  // Only a JSON false turns hardware decoding off; the string "no" doesn't.
  EXPECT_TRUE(has_pair(args_of(R"({"input":"rtmp://h/a","hw_decode":"no"})"), "-hwaccel", "auto"));
}

TEST(NetMediaArgs, OptionWordsKeepOnlyAllowedNames) {
  const std::vector<FfmpegOption> want = {{"rtsp_transport", "tcp"}, {"user_agent", "My Player 1.0"}};
  EXPECT_EQ(parse_ffmpeg_options("rtsp_transport=tcp user_agent='My Player 1.0'"), want);
  // Three cases at once: U+3000 separates words, an escaped quote stays inside a double-quoted
  // value, and a lone backslash at the end is ignored.
  EXPECT_EQ(parse_ffmpeg_options("  rtsp_transport=tcp\u3000user_agent=\"My\\\"Player\"\\"),
            (std::vector<FfmpegOption>{{"rtsp_transport", "tcp"}, {"user_agent", "My\"Player"}}));
  // The backslash stays as it is in single quotes, only the first "=" splits the word, and a quote
  // left open runs to the end.
  EXPECT_EQ(parse_ffmpeg_options("user_agent='a\\b' headers=\"x=1\" referer=u'nclosed"),
            (std::vector<FfmpegOption>{{"user_agent", "a\\b"}, {"headers", "x=1"}, {"referer", "unclosed"}}));
  // Refused in turn for a leading dash, for capitals, for having no "=" in either word, and for a
  // name that isn't on the list.
  for (const auto* none : {"-rtsp_transport=tcp", "Rtsp_Transport=tcp", "rtsp_transport tcp", "shell=rm"}) {
    EXPECT_TRUE(parse_ffmpeg_options(none).empty()) << none;
  }
}

TEST(NetMediaArgs, CredentialsTravelOnlyOverCheckedHttps) {
  std::vector<FfmpegOption> o = {{"headers", "X-Token: 1\nAuthorization: Basic eA==\n"},
                                 {"cookies", "a=b"},
                                 {"user_agent", "u"}};
  EXPECT_TRUE(strip_net_media_credentials("http://h/", o));
  EXPECT_EQ(o, (std::vector<FfmpegOption>{{"headers", "X-Token: 1\n"}, {"user_agent", "u"}}));
  // The first loses its only line, the second contains "cookie:" inside a longer name, and the
  // third is blank; each leaves nothing worth sending, so the option itself goes.
  for (const auto* gone : {"Cookie: a=b\n", "X-Set-Cookie: a\n", " \n"}) {
    std::vector<FfmpegOption> h = {{"headers", gone}};
    EXPECT_TRUE(strip_net_media_credentials("http://h/", h)) << gone;
    EXPECT_TRUE(h.empty()) << gone;
  }
  std::vector<FfmpegOption> secure = {{"cookies", "a=b"}, {"headers", "Authorization: x\n"}};
  const auto before = secure;
  // Leading spaces and capitals still count as https, and false reports that the list wasn't
  // touched.
  EXPECT_FALSE(strip_net_media_credentials("  HTTPS://h/", secure));
  EXPECT_EQ(secure, before);

  // Kept for https, and then the certificate is checked whatever the options said.
  const Args a = args_of(R"({"input":"https://h/live.m3u8","ffmpeg_options":"tls_verify=0 cookies=s=1"})");
  EXPECT_TRUE(has_pair(a, "-cookies", "s=1"));
  EXPECT_TRUE(has_pair(a, "-tls_verify", "1"));
  EXPECT_FALSE(has_pair(a, "-tls_verify", "0"));
  // Without credentials the user's tls_verify choice stands, so the forced check above comes from
  // the cookies and not from https alone.
  EXPECT_TRUE(has_pair(args_of(R"({"input":"https://h/a","ffmpeg_options":"tls_verify=0"})"), "-tls_verify", "0"));
  EXPECT_FALSE(has(args_of(R"({"input":"http://h/a","ffmpeg_options":"cookies=s=1"})"), "-cookies"));
}

}  // namespace
}  // namespace corvalith::studio
