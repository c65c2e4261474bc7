/*
 * Checks the AsyncAPI document both as serialised text and as a tree. The first test calls the
 * three message templates on their own, with data that is not a schema, to show the exact frame
 * around it. The second builds the whole document, compares names, counts and single members, then
 * follows the references to their targets. The tests share no state, so their order does not
 * matter.
 */
#include "server/spec/asyncapi_document.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::server::spec {
namespace {

std::string text(const json::Value& v) { return json::value_to_text(v); }

// items() follows the object's own order, which is by key, so the expected lists below are
// alphabetical.
std::vector<std::string> keys(const json::Value& v) {
  std::vector<std::string> out;
  for (const auto& [k, _] : v.items()) out.push_back(k);
  return out;
}

TEST(AsyncApiDocument, MessageTemplatesWrapTheDataAsGiven) {
  EXPECT_EQ(text(live_message_schema("hello", "Hi.", "overlay channel only", json::Value("bare text"))),
            R"j({"payload":{"properties":{"data":"bare text","seq":{"type":["integer","null"]},)j"
            R"j("type":{"const":"hello","type":"string"},"v":{"const":1,"type":"integer"}},)j"
            R"j("required":["v","type","data"],"type":"object"},"summary":"Hi.","x-corvalith-scopes":"overlay channel only"})j");
  // An empty type or summary and null data stay in the output instead of being dropped. `seq` is
  // required here and may not be null, unlike in the live frame.
  EXPECT_EQ(text(overlay_message_schema("", "", nullptr)),
            R"j({"payload":{"properties":{"data":null,"seq":{"type":"integer"},"type":{"const":"","type":"string"},)j"
            R"j("v":{"const":1,"type":"integer"}},"required":["v","seq","type","data"],"type":"object"},"summary":""})j");
  EXPECT_EQ(text(inbound_message_schema("ack", "Ack.", nullptr)["payload"]["required"]), R"j(["type","data"])j");
}

TEST(AsyncApiDocument, ChannelsMessagesAndReferences) {
  const json::Value doc = build_asyncapi_document();
  EXPECT_EQ(keys(doc), (std::vector<std::string>{"asyncapi", "channels", "components", "info", "operations", "servers"}));
  const json::Value& live = doc["channels"]["live"]["messages"];
  const json::Value& overlay = doc["channels"]["overlay"]["messages"];
  // A frame type added or taken away changes these counts.
  EXPECT_EQ(live.size(), 29u);
  EXPECT_EQ(overlay.size(), 16u);
  EXPECT_EQ(live.begin().key(), "account");
  EXPECT_EQ(std::prev(overlay.end()).key(), "tts_stop");
  EXPECT_EQ(live["update"]["x-corvalith-scopes"], "read_only, studio_control");
  EXPECT_EQ(live["snapshot"]["x-corvalith-scopes"], "overlay channel only");
  // The map key carries `inbound_`, while the frame itself says plain `hello`.
  EXPECT_EQ(overlay["inbound_hello"]["payload"]["properties"]["type"]["const"], "hello");
  EXPECT_FALSE(overlay["snapshot"].contains("x-corvalith-scopes"));
  EXPECT_EQ(text(live["auto_config"]["payload"]["properties"]["data"]), R"j({"$ref":"#/components/schemas/AutoConfigView"})j");
  EXPECT_EQ(doc["servers"]["local"]["host"], "127.0.0.1:47820");

  EXPECT_EQ(keys(doc["components"]["schemas"]),
            (std::vector<std::string>{"AutoConfigAppliedSummary", "AutoConfigCandidate", "AutoConfigRecommendation",
                                      "AutoConfigUploadCheck", "AutoConfigView", "DestinationQuality",
                                      "DestinationView", "EncodeBudgetCheck", "EncodeGroupView", "ResolvedQuality"}));
  // Every reference resolves inside the document.
  std::function<void(const json::Value&)> walk = [&](const json::Value& v) {
    if (v.is_object()) {
      if (v.contains("$ref")) {
        const std::string ref = v["$ref"];
        // This prefix has 11 characters and the other one 21. The rest must be a bare name:
        // "#/channels/live/messages/x" would look for a channel called "live/messages/x" and fail.
        if (ref.starts_with("#/channels/")) {
          EXPECT_TRUE(doc["channels"].contains(ref.substr(11))) << ref;
        } else {
          // A failed ASSERT leaves only this call of `walk`; the siblings are still visited.
          ASSERT_TRUE(ref.starts_with("#/components/schemas/")) << ref;
          EXPECT_TRUE(doc["components"]["schemas"].contains(ref.substr(21))) << ref;
        }
      }
      for (const auto& [_, m] : v.items()) walk(m);
    } else if (v.is_array()) {
      for (const auto& m : v) walk(m);
    }
  };
  walk(doc);
  EXPECT_EQ(text(doc), text(build_asyncapi_document()));
}

}  // namespace
}  // namespace corvalith::server::spec
