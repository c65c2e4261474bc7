// The records that already have a JSON form against the schemas that describe
// them: the written form, default and filled, validates with ajv, and the
// schema names exactly the members the form writes.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/audience/poll.hpp"
#include "core/labels/channel_totals.hpp"
#include "core/links/creator_links.hpp"
#include "core/links/resolved_links.hpp"
#include "golive/golive_config.hpp"
#include "server/access/api_keys.hpp"
#include "server/http/api_error.hpp"
#include "server/spec/component_schemas.hpp"
#include "server/testing/schema_check.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::server::spec {
namespace {

using core::ApiKeyScope;

struct Pair {
  std::string schema;
  std::string default_form;  // empty for a request: an empty name or question is refused, as the route refuses it
  std::string filled_form;   // every member the form can write
};

template <class T>
Pair pair_of(std::string schema, const T& filled) {
  return {std::move(schema), json::to_text(T{}), json::to_text(filled)};
}

template <class T>
Pair request_of(std::string schema, const T& filled) {
  return {std::move(schema), "", json::to_text(filled)};
}

std::string error_body(ApiError e) { return std::get<std::string>(api_error_response(std::move(e)).body); }

ApiKeySummary key_summary() {
  return {"k1", "deck", "qx_key_ab12", {ApiKeyScope::Chat, ApiKeyScope::Settings}, 1000, 2000, 1500, 1800};
}

std::vector<Pair> pairs() {
  core::CreatorLinks links;
  links.twitch = links.youtube = links.kick = links.facebook = links.discord = "ana";
  links.instagram = links.x = links.tiktok = links.website = links.schedule_text = "ana.example";
  links.custom = {{"Shop", "shop.example"}};
  core::ResolvedLinks resolved;
  resolved.twitch = resolved.youtube = resolved.kick = resolved.facebook = resolved.discord = "https://a.example";
  resolved.instagram = resolved.x = resolved.tiktok = resolved.website = "https://b.example";
  resolved.custom = {{"Shop", "https://shop.example"}};
  resolved.socials = {"https://a.example"};
  resolved.channel_name = "Ana";
  resolved.next_stream = "Friday";
  resolved.next_stream_at = 1700000000000;
  const core::PlatformPollStatus poll_status{core::Platform::Youtube, core::PlatformPollMode::Native, "p-1",
                                             core::PlatformPollState::Ended, "ended on the platform"};
  core::PollView poll{"poll-1", "Best?", {{"a", 3}, {"b", 1}}, 4, 1000, 61000, true, {1}, {poll_status}};
  return {
      {"ApiError", error_body(ApiError{}), error_body(api_error(404, "no_route", "There's no such API route.", "Check it."))},
      request_of("ApiKeyCreate", ApiKeyCreate{"deck", {ApiKeyScope::ReadOnly}, 99}),
      pair_of("ApiKeySummary", key_summary()),
      pair_of("ApiKeyCreated", ApiKeyCreated{key_summary(), "qx_key_00"}),
      pair_of("ApiKeyAuditEntry", ApiKeyAuditView{"a1", "k1", "deck", "GET", "/status", 200, 1000}),
      pair_of("ApiKeysView", ApiKeysView{{key_summary()}, {ApiKeyAuditView{"a1", "k1", "deck", "GET", "/chat", 403, 9}}}),
      pair_of("ChannelTotal", core::ChannelTotal{12, core::TotalStatus::Error, "failed", true, true, 5}),
      pair_of("CustomLink", core::CustomLink{"Shop", "shop.example"}),
      pair_of("CreatorLinks", links),
      pair_of("ResolvedLinks", resolved),
      request_of("PollSpec", core::PollRequest{"Best?", {"a", "b"}, 60, true}),
      pair_of("PlatformPollStatus", poll_status),
      pair_of("PollView", poll),
      {"DestinationQuality", json::to_text(golive::DestinationQuality{}),
       json::to_text(golive::DestinationQuality{golive::CustomQuality{1280, 720, 30, 6000, golive::VideoCodec::Vp9}})},
  };
}

std::set<std::string> members(const json::Value& v) {
  std::set<std::string> out;
  for (const auto& [k, _] : v.items()) out.insert(k);
  return out;
}

// The members a schema names, through one level of oneOf alternatives.
std::set<std::string> named_members(const json::Value& schema) {
  std::set<std::string> out;
  if (schema.contains("properties")) out = members(schema["properties"]);
  if (schema.contains("oneOf")) {
    for (const auto& alt : schema["oneOf"]) {
      if (alt.contains("properties")) {
        auto more = members(alt["properties"]);
        out.insert(more.begin(), more.end());
      }
    }
  }
  return out;
}

TEST(RecordSchemas, WrittenFormsValidateAndNameTheSameMembers) {
  const json::Value schemas = build_component_schemas();
  store::testing::TempFolder folder;
  const auto doc = folder.path() / "schemas.json";
  json::Value wrapper = json::Value::object();
  wrapper["components"]["schemas"] = schemas;
  std::ofstream(doc) << json::value_to_text(wrapper);

  const auto all = pairs();
  std::vector<std::pair<std::string, std::string>> bodies;
  for (const Pair& p : all) {
    bodies.emplace_back(p.schema, p.default_form.empty() ? p.filled_form : p.default_form);
    bodies.emplace_back(p.schema, p.filled_form);
  }
  const auto verdicts = testing::check_bodies({doc.string(), ""}, bodies);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Pair& p = all[i];
    EXPECT_EQ(verdicts[2 * i], "ok") << p.schema << " default " << p.default_form;
    EXPECT_EQ(verdicts[2 * i + 1], "ok") << p.schema << " filled " << p.filled_form;

    auto filled = json::parse_value(p.filled_form);
    ASSERT_TRUE(filled) << p.filled_form;
    // ApiError's members sit under "error".
    const json::Value& written = p.schema == "ApiError" ? (*filled)["error"] : *filled;
    const json::Value& schema =
        p.schema == "ApiError" ? schemas["ApiError"]["properties"]["error"] : schemas[p.schema];
    EXPECT_EQ(members(written), named_members(schema)) << p.schema;
  }
}

}  // namespace
}  // namespace corvalith::server::spec
