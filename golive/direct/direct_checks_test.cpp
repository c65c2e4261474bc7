/*
 * Pins down the limits and exact error texts of the checks that SRT, RIST and WHIP destinations go
 * through. Most tests walk a table of inputs and wanted results; where the result is a text, an
 * empty one means the check passed. Checks that take a parsed target get it from
 * parse_direct_target, dereferenced without a test, so those addresses must parse. Texts are
 * compared whole, so a change of wording in the checks has to be made here too.
 */
#include "golive/direct/direct_checks.hpp"

#include <gtest/gtest.h>

#include "golive/direct/rist_options.hpp"
#include "golive/direct/whip_address.hpp"

namespace corvalith::golive {
namespace {

// Folds the result into one string, empty for a pass, so that a row can expect success or a
// certain error with the same comparison.
std::string check(DirectKind kind, const std::string& address, const std::string& key = "") {
  const auto r = check_direct_options({.id = "test", .kind = kind, .address = address, .key = key});
  return r ? std::string() : r.error().text;
}

TEST(CheckDirectOptions, SrtRulesInTheirOrder) {
  struct Case {
    std::string address;
    std::string want;
  };
  // An empty passphrase counts as none, while 9 and 80 letters fall just outside the range and 79
  // just inside. The row with both oheadbw=abc and maxbw=x fixes the order: oheadbw is reported
  // first. "Listener" is recognised in any letter case, and its host "h" then fails for being a
  // name.
  const Case cases[] = {
      {"srt://h:9?passphrase=", ""},
      {"srt://h:9?passphrase=123456789", "An SRT passphrase is 10 to 79 letters long."},
      {"srt://h:9?passphrase=ééééééééééé", ""},
      {"srt://h:9?passphrase=" + std::string(80, 'x'), "An SRT passphrase is 10 to 79 letters long."},
      {"srt://h:9?passphrase=" + std::string(79, 'x'), ""},
      {"srt://h:9?mode=", ""},
      {"srt://h:9?mode=Listener", "An SRT listener's host is an IP address here."},
      {"srt://:9000?mode=listener", ""},
      {"srt://[::1]:9000?mode=listener", ""},
      {"srtla://h:5000?mode=caller", ""},
      {"srtla://h:5000?mode=rendezvous", "SRTLA calls the receiver: leave mode= out."},
      {"srt://h:9?oheadbw=4", "SRT's oheadbw is 5 to 100 percent."},
      {"srt://h:9?oheadbw=5", ""},
      {"srt://h:9?oheadbw=100", ""},
      {"srt://h:9?oheadbw=101", "SRT's oheadbw is 5 to 100 percent."},
      {"srt://h:9?oheadbw=abc&maxbw=x", "SRT's oheadbw is a number."},
      {"srt://h:9?maxbw=x", "SRT's maxbw is a number."},
      {"srt://h", "The address needs a port (host:port)."},
  };
  for (const auto& c : cases) EXPECT_EQ(check(DirectKind::Srt, c.address), c.want) << c.address;
  // The same call gives the other kinds their own texts, chosen by the kind passed in.
  EXPECT_EQ(check(DirectKind::Whip, "ftp://x"), "A WHIP address is https:// (plain http:// only on this computer).");
  EXPECT_EQ(check(DirectKind::Rist, "rist://h:1969"), "RIST's simple profile sends to an even port (the next one is for reports).");
}

TEST(SrtBandwidth, MaxUnlimitedOrTheInputRate) {
  // The value() call throws on a failed check, so only queries that pass belong here; what is left
  // is the optional bandwidth.
  const auto bw = [](const char* query) {
    return check_srt_bandwidth_options(*parse_direct_target(std::string("srt://h:9?") + query)).value();
  };
  // Zero counts as not set for both options, so nothing is chosen.
  EXPECT_FALSE(bw("maxbw=0&inputbw=0"));
  // A maxbw of -1 wins over any input rate given beside it.
  EXPECT_TRUE(std::holds_alternative<srt_bandwidth::Unlimited>(*bw("maxbw=-1&inputbw=5")));
  // Only -1 means unlimited: -2 is passed over and the input rate is used, with the overhead from
  // oheadbw in place of 25.
  const auto input = std::get<srt_bandwidth::Input>(*bw("maxbw=-2&inputbw=1000&oheadbw=30"));
  EXPECT_EQ(input.bytes_per_second, 1000);
  EXPECT_EQ(input.overhead_pct, 30);
  EXPECT_EQ(std::get<srt_bandwidth::Max>(*bw("maxbw=5000")).bytes_per_second, 5000);
}

TEST(DescribeSrtRefusal, NothingThereOrARejection) {
  // A blank error text counts as no answer. Comparing the whole LinkError checks the kind along
  // with the text.
  EXPECT_EQ(describe_srt_refusal("h:9", "  ", false), (LinkError{LinkErrorKind::Unreachable, "h:9 (nothing answered there)"}));
  EXPECT_EQ(describe_srt_refusal("h:9", "Connection setup failure: connection refused", false).kind, LinkErrorKind::Unreachable);
  EXPECT_EQ(describe_srt_refusal("h:9", "Connection was rejected", true).text,
            "h:9 refused the connection: check the passphrase and the stream id.");
  // The text holds both "refused" and "ejected", and the rejection wins. Without a passphrase the
  // advice also raises whether one is wanted.
  EXPECT_EQ(describe_srt_refusal("h:9", "Rejected: refused", false).text,
            "h:9 refused the connection: check the stream id (the key), and whether it wants a passphrase.");
  // A text with neither word is quoted in the message, so the cause isn't lost.
  EXPECT_EQ(describe_srt_refusal("h:9", "Timeout", false).text, "h:9 refused the SRT connection (Timeout).");
  // The parser lets the empty host through only because of mode=listener; the check then turns it
  // into 0.0.0.0.
  const auto listener = require_ip_listener(*parse_direct_target("srt://:7000?mode=listener"));
  EXPECT_EQ(socket_address_text(*listener), "0.0.0.0:7000");
}

TEST(RistOptions, ProfileLoginAndEncryption) {
  const auto t = [](const std::string& address) { return *parse_direct_target(address); };
  struct Case {
    std::string address;
    std::string key;
    std::string want;
  };
  // Port 1969 fails alone but passes with a key or profile=1, since the even-port rule belongs to
  // the simple profile. A key of one space is no password, and an empty username is no login, so
  // that row gets as far as the aes-type error. Of two aes-type options the first counts, which
  // hides the 192.
  const Case cases[] = {
      {"rist://h:1968", "", ""},
      {"rist://h:1969", "", "RIST's simple profile sends to an even port (the next one is for reports)."},
      {"rist://h:1969", "secret", ""},
      {"rist://h:1968?profile=MAIN", "", ""},
      {"rist://h:1968?profile=Simple", "", ""},
      {"rist://h:1968?profile=2", "", "Corvalith sends RIST's simple (profile=0) or main (profile=1) profile, not profile=2."},
      {"rist://h:1968?profile=", "", "Corvalith sends RIST's simple (profile=0) or main (profile=1) profile, not profile=."},
      {"rist://h:1968?username=u&aes-type=192", " ", "A RIST username needs its password: put it in the key."},
      {"rist://h:1968?username=&aes-type=192", "", "RIST's aes-type is 128 or 256, not 192."},
      {"rist://h:1968?username=u&profile=0", "pw", "A RIST login needs the main profile: leave profile=0 out."},
      {"rist://h:1968?profile=0", "pw", "RIST's simple profile can't be encrypted: leave profile=0 out to send the main profile with the passphrase."},
      {"rist://h:1968?aes-type=128&aes-type=192", "", ""},
      {"rist://h:1969?profile=1", "", ""},
      {"rist://h:1968", std::string(127, 'p'), ""},
      {"rist://h:1968", std::string(128, 'p'), "A RIST passphrase is at most 127 letters long."},
  };
  for (const auto& c : cases) {
    const auto r = check_rist_options(c.key, t(c.address));
    EXPECT_EQ(r ? std::string() : r.error(), c.want) << c.address << " key " << c.key;
  }
  EXPECT_FALSE(rist_passphrase("pw", t("rist://h:1?username=u"))) << "with a login the key is the password";
  // With a login, a passphrase comes only from the secret option.
  EXPECT_EQ(rist_passphrase("pw", t("rist://h:1?username=u&secret=s")), "s");
  EXPECT_EQ(rist_passphrase(" pw ", t("rist://h:1")), "pw");
  // A username is enough to select the main profile, even with an empty key.
  EXPECT_TRUE(rist_uses_main_profile("", t("rist://h:1?username=u")));
  EXPECT_FALSE(rist_uses_main_profile("", t("rist://h:2")));
}

TEST(CheckWhipAddress, HttpsOrPlainHttpToThisComputer) {
  struct Case {
    const char* address;
    bool ok;
  };
  const Case cases[] = {{" https://whip.example/endpoint ", true}, {"http://localhost:8080/whip", true},
                        {"http://LOCALHOST/whip", true},           {"http://127.1.2.3/w", true},
                        {"http://[::1]:9/w", true},                {"http://192.168.0.2/w", false},
                        {"ws://whip.example/", false},             {"not a url", false}};
  for (const auto& c : cases) EXPECT_EQ(check_whip_address(c.address).has_value(), c.ok) << c.address;
  EXPECT_EQ(check_whip_address("nope").error().text, "The WHIP address isn't a web address.");
  // The host is lower-cased for comparing, while the full text keeps the letters as typed, as the
  // resolved address below shows.
  const auto u = check_whip_address("https://Whip.Example/a/b?x=1");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->host, "whip.example");
  EXPECT_EQ(u->port_or_default(), 443);
  EXPECT_EQ(u->target, "/a/b?x=1");
  // The brackets stay on an IPv6 host here, unlike in DirectTarget.
  EXPECT_EQ(check_whip_address("http://[::1]/w")->host, "[::1]");
  EXPECT_EQ(check_whip_address("http://localhost/w")->port_or_default(), 80);
  // Relative to /a/b the folder is /a/, and ".." leads up to the root, giving /resource/7; the
  // base's query is dropped.
  const auto r = resolve_whip_reference(*u, "../resource/7");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "https://Whip.Example/resource/7");
  EXPECT_EQ(resolve_whip_reference(*u, "https://other.example/r")->host, "other.example");
  EXPECT_FALSE(resolve_whip_reference(*u, "http://other.example/r")) << "the token would go in the clear";
  // Plain http stays allowed for a reference that resolves to this computer.
  EXPECT_TRUE(resolve_whip_reference(*check_whip_address("http://127.0.0.1:8080/w"), "/r"));
}

}  // namespace
}  // namespace corvalith::golive
