/*
 * Pins down what the address parser accepts, how it normalises it and which error each bad address
 * gets. Several rows fail more than one check, so the table also fixes the order of the checks,
 * not just their existence.
 */
#include "golive/rtmp/rtmp_target.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

// The first address covers trimming, a scheme in capitals and the default TLS port at once: the
// host is lower-cased, while url keeps its typed case and loses the last slash.
TEST(ParseRtmpServerUrl, AcceptsAndNormalisesGoodAddresses) {
  const auto t = parse_rtmp_server_url("  RTMPS://Live.Example.COM/App/  ");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->host, "live.example.com");
  EXPECT_EQ(t->path, "App");
  EXPECT_EQ(t->port, 443);
  EXPECT_TRUE(t->tls);
  EXPECT_EQ(t->url, "rtmps://Live.Example.COM/App");
  EXPECT_EQ(t->family, 0);
  EXPECT_FALSE(t->bind);

  // The "+" is accepted when the port is read but stays in url, which repeats the host part as
  // typed.
  const auto p = parse_rtmp_server_url("rtmp://host:+1936/live/more");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->port, 1936);
  EXPECT_EQ(p->path, "live/more");
  EXPECT_EQ(p->url, "rtmp://host:+1936/live/more");
  EXPECT_EQ(parse_rtmp_server_url("rtmp://h/x")->port, 1935);
}

TEST(ParseRtmpServerUrl, EachBadAddressGetsItsKind) {
  struct Case {
    std::string text;
    RtmpUrlError want;
  };
  const std::string at_limit = "rtmp://h/" + std::string(512 - 9, 'a');
  const Case cases[] = {
      {"", RtmpUrlError::BadScheme},
      {"rtmpx://host/live", RtmpUrlError::BadScheme},
      {"http://host/live", RtmpUrlError::BadScheme},
      {"rtmp://host", RtmpUrlError::NoPath},
      {"rtmp://host///", RtmpUrlError::NoPath},
      {"rtmp://", RtmpUrlError::NoPath},
      {"rtmp://host:99999", RtmpUrlError::NoPath},
      {"rtmp:///live", RtmpUrlError::NoHost},
      {"rtmp://[host]/live", RtmpUrlError::NoHost},
      {"rtmp://[::1]:1935/live", RtmpUrlError::BadPort},
      {"rtmp://host:-1/live", RtmpUrlError::BadPort},
      {"rtmp://host:0/live", RtmpUrlError::BadPort},
      {"rtmp://host:65536/live", RtmpUrlError::BadPort},
      {"rtmp://host:/live", RtmpUrlError::BadPort},
      {"rtmp://host:1:2/live", RtmpUrlError::BadPort},
      {"rtmp://user@host/live", RtmpUrlError::BadCharacter},
      {"rtmp://host/li ve", RtmpUrlError::BadCharacter},
      {"rtmp://host/live#x", RtmpUrlError::BadCharacter},
      {at_limit + "a", RtmpUrlError::TooLong},
      {"ftp://" + std::string(600, 'a'), RtmpUrlError::TooLong},
  };
  for (const auto& c : cases) {
    const auto got = parse_rtmp_server_url(c.text);
    // Has to stop the test here, because reading error() from a result that holds a value is
    // undefined.
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error(), c.want) << c.text;
  }
  EXPECT_TRUE(parse_rtmp_server_url(at_limit)) << "512 bytes are parsed";
  EXPECT_EQ(rtmp_url_error_text(RtmpUrlError::NoPath),
            "The server address is missing the part after the host (for example /live).");
}

}  // namespace
}  // namespace corvalith::golive
