#include "base/log_redaction.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "base/testing/log_capture.hpp"

namespace corvalith::base {
namespace {

const std::string M(kLogMask);

TEST(LogRedaction, TheShownLogMasksKeysTokensAndStreamPaths) {
  struct Case {
    std::string line;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"connect key=abc123 then", "connect key=" + M + " then"},
      {"TOKEN=xyz&next=1", "TOKEN=" + M + "&next=1"},
      {"said password=\"two words\"", "said password=\"" + M + " words\""},
      {"Authorization: Bearer eyJhbGci.x", "Authorization: Bearer " + M},
      {"ends with key=", "ends with key="},
      {"key=;rest", "key=;rest"},
      {"already key=" + M, "already key=" + M},
      {"to rtmp://live.example.com/app/sk_123/more/", "to rtmp://live.example.com/app/" + M + "/" + M + "/"},
      {"RTMPS://h:443/live_abcdef/x", "RTMPS://h:443/" + M + "/" + M},
      {"https://example.com/path/page", "https://example.com/path/page"},
      {"https://example.com/a1b2c3d4e5f6g7h8i9", "https://example.com/" + M},
      {"Rtmp://h/app/k", "Rtmp://h/app/" + M},
      // Glued to the text before it, the address isn't read as a streaming one.
      {"at=rtmp://h/app/k", "at=rtmp://h/app/k"},
      {"(abcdefgh12345678)", M},
      {"abcdefgh1234567", "abcdefgh1234567"},
      {"12345678901234567890", "12345678901234567890"},
      {"live_ live", M + " live"},
      {"a\tabcdefgh12345678", "a\tabcdefgh12345678"},
      {"two  spaces", "two  spaces"},
      {"", ""},
      // An address's own credentials go, whatever its scheme.
      {"GET https://user:pw@host.example/x", "GET https://" + M + "@host.example/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(redact_log_line(c.line), c.shown);
    EXPECT_EQ(redact_log_line(redact_log_line(c.line)), c.shown);
  }
}

// Every line the program writes goes through the written form: keys, tokens and
// credentials never reach the log, names and ids stay.
TEST(LogRedaction, EveryWrittenLineIsMasked) {
  testing::LogCapture log("corvalith::test");
  const LogTarget target{"corvalith::test"};
  log_info(target, "the stream starts server=rtmp://ingest.example/app/live_123456789abc");
  log_info(target, "pushing to=rtmps://ingest.example:443/app/k9 now");
  log_warn(target, "refused stream_key=sk_live_9f8e7d token=abc.def password=hunter2");
  log_info(target, "relay at https://bot:s3cret@relay.example/hook");
  log_info(target, "kept id=01HX7Y8Z9ABCDEFGHJKMNPQRST hotkey=Ctrl+F9 key=twitch-tokens");
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 5U);
  for (const std::string secret : {"live_123", "/k9", "sk_live", "abc.def", "hunter2", "s3cret"}) {
    EXPECT_FALSE(log.contains(secret)) << secret;
  }
  EXPECT_TRUE(log.contains("server=rtmp://ingest.example/app/" + M));
  EXPECT_TRUE(log.contains("pushing to=rtmps://ingest.example:443/app/" + M + " now"));
  EXPECT_TRUE(log.contains("relay at https://" + M + "@relay.example/hook"));
  EXPECT_TRUE(log.contains("kept id=01HX7Y8Z9ABCDEFGHJKMNPQRST hotkey=Ctrl+F9 key=twitch-tokens"));
}

}  // namespace
}  // namespace corvalith::base
