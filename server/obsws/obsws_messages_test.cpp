/*
 * Checks the subprotocol choice and the message readers with tables of input and wanted result,
 * then the exact text of a Hello. The rows go straight to the functions, with no session or
 * socket, and a failing row prints its input. `parse` builds the JSON for the readers that take a
 * parsed `d`; read_envelope gets raw text because bad JSON is one of its cases.
 */
#include "server/obsws/obsws_messages.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "server/obsws/obsws_subprotocol.hpp"

namespace corvalith::server {
namespace {

// A mistyped fixture makes value() throw, so the test fails there and doesn't go on with an empty
// document.
json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

TEST(ObswsSubprotocol, OnlyTheJsonFlavourOrNoneIsSpoken) {
  struct Case { std::vector<std::string_view> offers; SubprotocolAnswer want; };
  // One offered value may hold a comma-separated list with blanks around the names. No value at
  // all is Plain, but a single empty value is Refuse, and the name must match in case.
  const Case cases[] = {
      {{}, SubprotocolAnswer::Plain},
      {{"obswebsocket.json"}, SubprotocolAnswer::Json},
      {{"obswebsocket.msgpack, obswebsocket.json"}, SubprotocolAnswer::Json},
      {{"obswebsocket.msgpack", " obswebsocket.json\t"}, SubprotocolAnswer::Json},
      {{"obswebsocket.msgpack"}, SubprotocolAnswer::Refuse},
      {{"OBSWebSocket.JSON"}, SubprotocolAnswer::Refuse},
      {{""}, SubprotocolAnswer::Refuse},
      // A value with a byte outside visible ASCII is skipped whole.
      {{"obswebsocket.json\xc3\xa9"}, SubprotocolAnswer::Plain},
      {{"x\x01", "obswebsocket.json"}, SubprotocolAnswer::Json},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_obsws_subprotocol(c.offers), c.want) << (c.offers.empty() ? "(none)" : c.offers[0]);
  }
  // Pins the length of the refusal text, so an edit that changes it fails here.
  EXPECT_EQ(kSubprotocolRefusal.size(), 54u);
}

TEST(ObswsMessages, EnvelopesWithoutAnIntegerOpOrADClose) {
  struct Case { std::string_view text; std::optional<ObswsClose> close; };
  const Case cases[] = {
      {R"({"op":6,"d":null})", std::nullopt},
      {R"({"op":0,"d":1})", std::nullopt},
      {"{nope", ObswsClose::NotJson},
      {"[1,2]", ObswsClose::NoOpOrD},
      {R"({"op":"6","d":{}})", ObswsClose::NoOpOrD},
      {R"({"op":6.0,"d":{}})", ObswsClose::NoOpOrD},
      {R"({"op":-1,"d":{}})", ObswsClose::NoOpOrD},
      {R"({"op":6})", ObswsClose::NoOpOrD},
  };
  for (const auto& c : cases) {
    auto got = read_envelope(c.text);
    if (c.close) {
      // error() may be read only when there is no value, so this has to stop the test first.
      ASSERT_FALSE(got) << c.text;
      EXPECT_EQ(got.error(), *c.close) << c.text;
    } else {
      EXPECT_TRUE(got) << c.text;
    }
  }
}

TEST(ObswsMessages, IdentifyNeedsAWholeRpcVersionOfOneOrMore) {
  struct Case { std::string_view d; std::expected<std::string, ObswsClose> want; };
  // Version 2 passes because the reader refuses just 0; 1.0 is a float to the parser and counts as
  // no version given.
  const Case cases[] = {
      {R"({"rpcVersion":1,"authentication":"abc"})", "abc"},
      {R"({"rpcVersion":2})", ""},
      {R"({"rpcVersion":1,"authentication":5})", ""},
      {R"({"rpcVersion":0})", std::unexpected(ObswsClose::RpcVersion)},
      {R"({"rpcVersion":"1"})", std::unexpected(ObswsClose::NoRpcVersion)},
      {R"({"rpcVersion":1.0})", std::unexpected(ObswsClose::NoRpcVersion)},
      {R"({})", std::unexpected(ObswsClose::NoRpcVersion)},
      {R"(null)", std::unexpected(ObswsClose::NoRpcVersion)},
  };
  for (const auto& c : cases) EXPECT_EQ(read_identify(parse(c.d)), c.want) << c.d;
}

TEST(ObswsMessages, SubscriptionsKeepOnlyTheKnownCategories) {
  struct Case { std::string_view d; std::expected<std::uint64_t, ObswsClose> want; };
  // A bare 7 isn't an object, so the default applies and the number isn't taken as a mask.
  const Case cases[] = {
      {R"({})", 2047}, {R"({"eventSubscriptions":null})", 2047}, {R"(7)", 2047},
      {R"({"eventSubscriptions":65535})", 2047}, {R"({"eventSubscriptions":4})", 4},
      {R"({"eventSubscriptions":0})", 0},
      {R"({"eventSubscriptions":-1})", std::unexpected(ObswsClose::BadSubscriptions)},
      {R"({"eventSubscriptions":1.5})", std::unexpected(ObswsClose::BadSubscriptions)},
      {R"({"eventSubscriptions":"all"})", std::unexpected(ObswsClose::BadSubscriptions)},
  };
  for (const auto& c : cases) EXPECT_EQ(read_subscriptions(parse(c.d)), c.want) << c.d;
}

TEST(ObswsMessages, TheHelloListsItsMembersInNameOrder) {
  // The text is compared byte for byte: `d` comes before `op` although obsws_message_text sets
  // `op` first.
  EXPECT_EQ(obsws_message_text(ObswsOp::Hello, hello_data("4.1.1", "CH", "SA")),
            R"({"d":{"authentication":{"challenge":"CH","salt":"SA"},"obsStudioVersion":"4.1.1",)"
            R"("obsWebSocketVersion":"5.5.4","rpcVersion":1},"op":0})");
  EXPECT_EQ(close_frame(ObswsClose::SettingsChanged).code, 4011);
  EXPECT_EQ(close_frame(ObswsClose::AuthenticationFailed).reason, "Authentication failed.");
}

}  // namespace
}  // namespace corvalith::server
