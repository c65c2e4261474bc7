/*
 * Holds the address parser and the option readers to small tables of inputs and exact results. The
 * parser is tested first, and the later option tests mostly build their targets through it, so a
 * fault there can show up in several tests at once. query_number_option gets a hand-made option
 * list instead, which tests it apart from the parsing. Attention goes to the edges: empty and
 * repeated options, broken escapes, and numbers at the limits of their type.
 */
#include "golive/direct/direct_target.hpp"

#include <gtest/gtest.h>

#include "base/text/split.hpp"

namespace corvalith::golive {
namespace {

// Gives an empty text for an address that parses, so one wrongly accepted shows up as a mismatch
// with the wanted error.
std::string error_of(std::string_view address) {
  const auto t = parse_direct_target(address);
  return t ? std::string() : t.error().text;
}

TEST(ParseDirectTarget, HostPortAndOptions) {
  struct Case {
    const char* address;
    std::string host;
    std::uint16_t port;
  };
  const Case good[] = {
      {"  srt://host:9000  ", "host", 9000},       {"srt://host:9000/", "host", 9000},
      {"srt://host:9000///", "host", 9000},        {"udp://host:9000", "host", 9000},
      {"srt://host:+9000", "host", 9000},          {"srt://[2001:db8::1]:9000", "2001:db8::1", 9000},
      {"srt://2001:db8::1:9000", "2001:db8::1", 9000}, {"srt://:9000?MODE=Listener", "", 9000},
      {"srt://:9000?mode=caller&mode=listener", "", 9000},
  };
  for (const auto& c : good) {
    const auto t = parse_direct_target(c.address);
    // Ends the test on failure, since the lines below read the target. The error is read only when
    // the assertion fails, so a good address never touches it.
    ASSERT_TRUE(t) << c.address << ": " << t.error().text;
    EXPECT_EQ(t->host, c.host) << c.address;
    EXPECT_EQ(t->port, c.port) << c.address;
  }
  struct Bad {
    const char* address;
    const char* error;
  };
  // A path after the port becomes part of the port's text and spoils the number. Port 0 is a
  // number, so it gets the later error about host and port instead.
  const Bad bad[] = {
      {"host:9000", "The address needs srt:// or rist://."},
      {"srt://host", "The address needs a port (host:port)."},
      {"srt://host:", "The address has a port that isn't a number."},
      {"srt://host:-1", "The address has a port that isn't a number."},
      {"srt://host:65536", "The address has a port that isn't a number."},
      {"srt://host:9000/live", "The address has a port that isn't a number."},
      {"srt://host:0", "The address needs a host and a port."},
      {"srt://:9000", "The address needs a host and a port."},
  };
  for (const auto& c : bad) EXPECT_EQ(error_of(c.address), c.error) << c.address;

  // Covers the decoding in one query: "a" without "=" has an empty value, the empty piece is
  // skipped, and %41 becomes A. The cut-off %4 and the non-hex %zz stay as typed, the plus stays a
  // plus, and the lone byte FF becomes the replacement character.
  const auto q = parse_direct_target("srt://h:1?a&&b=1&C=%41%4&p=a+b%zz%FF");
  ASSERT_TRUE(q);
  const std::vector<QueryOption> want{{"a", ""}, {"b", "1"}, {"c", "A%4"}, {"p", "a+b%zz\xEF\xBF\xBD"}};
  EXPECT_EQ(q->options, want);
}

TEST(NextQueryOption, ReadsOneOptionAtATime) {
  auto pieces = base::split_on("MODE=Caller&&label=a%20b%3Dc&latency&=5", '&');
  EXPECT_EQ(next_query_option(pieces), (QueryOption{"mode", "Caller"}));
  // The split at "&" and "=" comes before the decoding, so the escaped %3D ends up inside the
  // value and doesn't separate.
  EXPECT_EQ(next_query_option(pieces), (QueryOption{"label", "a b=c"}));
  EXPECT_EQ(next_query_option(pieces), (QueryOption{"latency", ""}));
  // A piece that starts with "=" still counts as an option, with an empty name.
  EXPECT_EQ(next_query_option(pieces), (QueryOption{"", "5"}));
  EXPECT_FALSE(next_query_option(pieces));
}

TEST(SrtOptions, ModesAndNumbersWithTheirDefaults) {
  const auto mode = [](const char* query) { return parse_srt_mode(*parse_direct_target(std::string("srt://h:9?") + query)); };
  EXPECT_EQ(mode("mode="), SrtMode::Caller);
  EXPECT_EQ(mode("x=1"), SrtMode::Caller);
  EXPECT_EQ(mode("mode=Rendezvous"), SrtMode::Rendezvous);
  // The first mode decides here, although the parser looks at all of them when it permits an empty
  // host.
  EXPECT_EQ(mode("mode=caller&mode=listener"), SrtMode::Caller);
  // Modes must match as whole words; the beginning of one isn't enough.
  EXPECT_EQ(mode("mode=call").error().text, "An SRT mode is caller, listener or rendezvous.");

  const auto target = [](const char* query) { return *parse_direct_target(std::string("srt://h:9000?") + query); };
  using std::chrono::microseconds;
  // The values are microseconds: 5 is raised to 20 ms, and nine seconds are lowered to eight.
  EXPECT_EQ(srt_latency_option(target("latency=5")), microseconds(20000));
  EXPECT_EQ(srt_latency_option(target("latency=9000000")), microseconds(8000000));
  EXPECT_EQ(srt_latency_option(target("latency=abc")), microseconds(120000));
  // Too large for 64 bits, so it counts as no number and gives the default, not the eight-second
  // cap.
  EXPECT_EQ(srt_latency_option(target("latency=99999999999999999999")), microseconds(120000));
  EXPECT_EQ(srt_key_length(target("pbkeylen=24")), 24);
  // 20 is a number but none of the accepted lengths, so the default applies.
  EXPECT_EQ(srt_key_length(target("pbkeylen=20")), 16);
  EXPECT_EQ(srt_key_length(target("pbkeylen=x")), 16);
  EXPECT_EQ(srt_local_port(target("localport=+7000")), 7000);
  EXPECT_EQ(srt_local_port(target("localport=")), 9000);
  EXPECT_EQ(split_link_names(" , eth0 ,, "), std::vector<std::string>{"eth0"});
  // A via option without names acts like none at all: one entry without a name.
  EXPECT_EQ(parse_via_links(target("via=")), std::vector<std::optional<std::string>>{std::nullopt});
}

TEST(QueryNumberOption, SignedWholeNumbersOnly) {
  // "f" is one above the largest signed 64-bit value and fails, while the same digits with a minus
  // in "g" are exactly the smallest and pass. "h" appears twice to show that its 7 is never
  // reached.
  const std::vector<QueryOption> options{{"a", "+5"}, {"b", "-0"}, {"c", "5 "}, {"d", "1.5"}, {"e", "0x1"},
                                         {"f", "9223372036854775808"}, {"g", "-9223372036854775808"}, {"h", ""},
                                         {"h", "7"}, {"i", "-"}};
  EXPECT_EQ(query_number_option(options, "a").value(), 5);
  EXPECT_EQ(query_number_option(options, "b").value(), 0);
  for (const char* bad : {"c", "d", "e", "f", "i"}) {
    ASSERT_FALSE(query_number_option(options, bad)) << bad;
    EXPECT_EQ(query_number_option(options, bad).error().text, std::string("SRT's ") + bad + " is a number.");
  }
  EXPECT_EQ(query_number_option(options, "g").value(), std::numeric_limits<std::int64_t>::min());
  // value() opens the outer result, which must not be an error; the optional inside is what has to
  // be empty.
  EXPECT_FALSE(query_number_option(options, "h").value()) << "an empty first value counts as absent";
  EXPECT_FALSE(query_number_option(options, "z").value());
}

TEST(DirectKindOf, SchemesAndThisComputersPlainHttp) {
  struct Case {
    const char* address;
    std::optional<DirectKind> want;
  };
  const Case cases[] = {
      {"  SRT://host:1 ", DirectKind::Srt},           {"srtla://h:1", DirectKind::Srt},
      {"rist://h:1", DirectKind::Rist},              {"https://whip.example/x", DirectKind::Whip},
      {"http://localhost:8080/whip", DirectKind::Whip}, {"http://[::1]/whip", DirectKind::Whip},
      {"http://127.0.0.1", DirectKind::Whip},        {"http://localhostx/whip", std::nullopt},
      {"http://127.0.0.10/whip", std::nullopt},      {"http://192.168.1.2/whip", std::nullopt},
      {"srtl://h:1", std::nullopt},                  {"ftp://h", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(direct_kind_of(c.address), c.want) << c.address;
  EXPECT_TRUE(is_srtla_address(" SRTLA://h:1"));
}

}  // namespace
}  // namespace corvalith::golive
