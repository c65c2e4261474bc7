#include "core/support/redact.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/redact_ip.hpp"

namespace corvalith::core {
namespace {

std::string clean(std::string_view text) { return redact_text(text, {}, {}); }

struct Case {
  std::string_view in;
  std::string_view want;
};

TEST(RedactPatterns, HomeFoldersAndKeyBlocks) {
  const Case cases[] = {
      {"C:\\Users\\ann b\\AppData", "C:\\Users\\[REDACTED_USER]\\AppData"},
      {"/home/ann/x", "/home/[REDACTED_USER]/x"},
      {"C:\\Users\\Public\\Desktop", "C:\\Users\\Public\\Desktop"},
      {"x/home/bob", "x/home/bob"},
      {"/Users/ann b/c", "/Users/[REDACTED_USER]/c"},
      {"/Users/ann b", "/Users/[REDACTED_USER] b"},
      {"open \"/HOME/Zoë Ng/file\"", "open \"/HOME/[REDACTED_USER]/file\""},
      {"/home/ x/y", "/home/ x/y"},
      {"-----BEGIN PRIVATE KEY-----\nMIIEvQIBADAN\nkqhkiG9w0BAQ\n-----END PRIVATE KEY-----\n",
       "-----BEGIN PRIVATE KEY-----\n[REDACTED]\n-----END PRIVATE KEY-----\n"},
      {"-----BEGIN RSA PRIVATE KEY-----\r\nMIIEvQIBADAN\r\nkqhkiG9w0BAQ\r\n-----END RSA PRIVATE KEY-----",
       "-----BEGIN RSA PRIVATE KEY-----\r\n[REDACTED]\r\n-----END RSA PRIVATE KEY-----"},
      {"-----BEGIN PRIVATE KEY-----\nAAAA\nBBBB\nnot key material\n",
       "-----BEGIN PRIVATE KEY-----\n[REDACTED]\nnot key material\n"},
      {"-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean(c.in), c.want) << c.in;
}

TEST(RedactPatterns, UrlsAndKeyValues) {
  const Case cases[] = {
      {"rtmp://bob@10.0.0.1/live", "rtmp://[REDACTED]@[REDACTED_IP]/live"},
      {"rtmp://ingest.example/app/KEY?x=1 ok", "rtmp://ingest.example/app/[REDACTED] ok"},
      {"rtmp://ingest/app", "rtmp://ingest/app"},
      {"rtmp://ingest/app/", "rtmp://ingest/app/"},
      {"srt://host:9000?streamid=abc123", "srt://host:9000?streamid=[REDACTED]"},
      {"https://discord.com/api/webhooks/123/TOKENabc", "https://discord.com/api/webhooks/123/[REDACTED]"},
      {"https://hooks.slack.com/services/T0/B0/XYZ", "https://hooks.slack.com/services/T0/[REDACTED]"},
      {"https://x.example/whip/abc?x", "https://x.example/whip/[REDACTED]?x"},
      {"https://x.example/whip/", "https://x.example/whip/"},
      {"whip://host/tok", "whip://host/[REDACTED]"},
      {"whip://host/app/tok?q", "whip://host/app/[REDACTED]?q"},
      {"{\"token\": null}", "{\"token\": null}"},
      {"{\"token\": \"abc\"}", "{\"token\": \"[REDACTED]\"}"},
      {"{\"code\": \"abc\"}", "{\"code\": \"abc\"}"},
      {"{\\\"token\\\":\\\"abc\\\"}", "{\\\"token\\\":\\\"[REDACTED]\\\"}"},
      {"/cb?code=abc&x=1", "/cb?code=[REDACTED]&x=1"},
      {"code=abc", "code=abc"},
      {"token=s3cr3t more", "token=[REDACTED] more"},
      {"Token: 'it''s'", "Token: '[REDACTED]''s'"},
      {"Authorization: Bearer abc.def", "Authorization: Bearer [REDACTED]"},
      {"Authorization: Digest abc", "Authorization: [REDACTED]"},
      {"Cookie: a=1; b=2  \nnext", "Cookie: [REDACTED]  \nnext"},
      {"Bearer, abc", "Bearer, abc"},
      {"basic dXNlcjpwYXNz==", "basic [REDACTED]"},
      {"x #pair=abc", "x #pair=[REDACTED]"},
      {"repair=abc", "repair=abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean(c.in), c.want) << c.in;
}

TEST(RedactPatterns, WordsEmailsAndAddresses) {
  const Case cases[] = {
      {"k9Fq2LmZ8xR4tY7wP3sV6nB1", "[REDACTED]"},
      {"k9fq2lmz8xr4ty7wp3sv6nb1", "k9fq2lmz8xr4ty7wp3sv6nb1"},
      {"abcdefghijklmnopqrstuvwxyZ_A", "[REDACTED]"},
      {"abcdefghijklmnopqrstuvwxyZ_", "abcdefghijklmnopqrstuvwxyZ_"},
      {"key qx_key_abc123", "key [REDACTED]"},
      {"stream live_123456789_abcdef", "stream [REDACTED]"},
      {"t eyJhbGci.eyJzdWIi.sig", "t [REDACTED]"},
      {"t eyJhbGci..sig", "t eyJhbGci..sig"},
      {"mail ann.lee@example.org now", "mail [REDACTED_EMAIL] now"},
      {"a@b.c", "a@b.c"},
      {"x@host.c0m", "x@host.c0m"},
      {"x1.2.3.4", "x1.2.3.4"},
      {"1.2.3.4", "[REDACTED_IP]"},
      {"at 10.0.0.1:8080.", "at [REDACTED_IP]:8080."},
      {"fe80::1%eth0 up", "[REDACTED_IP] up"},
      {"a :: b", "a [REDACTED_IP] b"},
      {"[2001:db8::1]:443", "[[REDACTED_IP]]:443"},
      {"v 10.0.19045.1 and 12:30:45", "v 10.0.19045.1 and 12:30:45"},
      {"a:1.2.3.4", "a:[REDACTED_IP]"},
      {"ver 1.2.3.4.", "ver [REDACTED_IP]."},
      {"password%3Dhunter2", "password%3D[REDACTED]"},
      {"100% sure", "100% sure"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean(c.in), c.want) << c.in;
}

TEST(RedactPatterns, IpParsing) {
  for (std::string_view ok : {"0.0.0.0", "255.255.255.255", "192.168.1.10"}) EXPECT_TRUE(parse_ipv4_text(ok)) << ok;
  for (std::string_view bad : {"256.1.1.1", "1.2.3", "01.2.3.4", "1.2.3.4.5", "1..2.3"}) EXPECT_FALSE(parse_ipv4_text(bad)) << bad;
  for (std::string_view ok : {"::", "::1", "1::", "2001:db8::8a2e:370:7334", "1:2:3:4:5:6:7:8", "::ffff:1.2.3.4"}) {
    EXPECT_TRUE(parse_ipv6_text(ok)) << ok;
  }
  for (std::string_view bad : {":", "1:2:3:4:5:6:7:8:9", "1::2::3", "12345::", "1:2", ":1::", "1:2:3:4:5:6:7::8:9"}) {
    EXPECT_FALSE(parse_ipv6_text(bad)) << bad;
  }
}

TEST(RedactPatterns, Placeholders) {
  for (std::string_view v : {"null", "NULL", "True", "none", "false", "[REDACTED]", "[REDACTED_IP]", "\u2022\u2022\u2022"}) {
    EXPECT_TRUE(is_placeholder_value(v)) << v;
  }
  for (std::string_view v : {"", "nil", "[redacted]", "0"}) EXPECT_FALSE(is_placeholder_value(v)) << v;
}

TEST(Redact, KnownValues) {
  const std::vector<std::string> no;
  struct KnownCase {
    std::vector<std::string> secrets;
    std::vector<std::string> names;
    std::string_view in;
    std::string_view want;
  };
  const KnownCase cases[] = {
      {{"abc"}, {}, "xabcx", "xabcx"},
      {{"abcd"}, {}, "xxabcdyy abcd", "xx[REDACTED]yy [REDACTED]"},
      {{"ABCD"}, {}, "abcd", "abcd"},  // secrets are exact
      {{}, {"anna"}, "Anna's stream", "[REDACTED_USER]'s stream"},
      {{}, {"anna"}, "annabel hanna Anna_ ANNA", "annabel hanna Anna_ [REDACTED_USER]"},
      {{}, {"al"}, "al", "al"},
      {{"b-secret1"}, {"bob"}, "bob-secret1", "[REDACTED]"},
      {{"mith"}, {"bob smith"}, "Bob Smith", "[REDACTED_USER]"},
      {{"abcd", "efgh"}, {}, "abcdefgh", "[REDACTED][REDACTED]"},
      {{}, {"\u00d6l\u00e7\u00fc"}, "\u00d6L\u00c7\u00dc \u00f6l\u00e7\u00fc", "[REDACTED_USER] [REDACTED_USER]"},
      // The Kelvin sign shrinks and the dotted capital I grows when lowered:
      // the total stays, and the name is still found at its own offsets.
      {{}, {"anna"}, "\u212a\u0130\u0130 ANNA", "\u212a\u0130\u0130 [REDACTED_USER]"},
      // The lowered text is longer: names are sought exactly.
      {{}, {"anna"}, "\u0130 anna ANNA", "\u0130 [REDACTED_USER] ANNA"},
      {{}, {}, "", ""},
      {{}, {}, "nothing here", "nothing here"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_text(c.in, c.secrets, c.names), c.want) << c.in;
}

TEST(Redact, SpansAreSortedDisjointAndOnCharacterBoundaries) {
  std::string text = "token=\xff\xfe\u00e9 /home/\u00e9va/x 1.2.3.4 user@example.com %41%42 password%3D\u00e9\u00e9";
  auto spans = find_redaction_spans(text, std::vector<std::string>{"\u00e9va"}, std::vector<std::string>{"\u00c9VA"});
  ASSERT_FALSE(spans.empty());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    EXPECT_LT(spans[i].start, spans[i].end);
    if (i > 0) {
      EXPECT_LE(spans[i - 1].end, spans[i].start);
    }
    EXPECT_TRUE(spans[i].end == text.size() || (static_cast<unsigned char>(text[spans[i].end]) & 0xC0) != 0x80);
  }
  EXPECT_EQ(redact_text(text, std::vector<std::string>{}, std::vector<std::string>{}).find("1.2.3.4"),
            std::string::npos);
}

TEST(Redact, PathologicalInputStaysFast) {
  // Long runs that look like addresses, keys and words must not cost a scan
  // per position.
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "1:";
  text += "x ";
  for (int i = 0; i < 200000; ++i) text += "1.";
  text += std::string(200000, 'a') + "@" + std::string(200000, '.');
  text += std::string(100000, ' ') + "/home/" + std::string(100000, ' ');
  std::string out = clean(text);
  EXPECT_FALSE(out.empty());
}

}  // namespace
}  // namespace corvalith::core
