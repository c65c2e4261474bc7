/*
 * Patches links on a test engine and compares the places a change must reach: the answer, the
 * stored "creator_links" text, and the frames on the overlay and live buses. Links are compared as
 * parsed JSON, so member order and spacing don't matter. Each test subscribes just before the call
 * whose frame it reads, because it takes the first frame to arrive as that call's result.
 */
#include "engine/links/creator_links.hpp"

#include <gtest/gtest.h>

#include "base/async/broadcast.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/clock.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::engine {
namespace {

class CreatorLinks : public testing::EngineTest {
 protected:
  // `text` must be JSON, since value() throws on anything else. A refusal comes back as the
  // engine's own error, so a test can look at its kind as well as its words.
  EngineResult<json::Value> patch(std::string_view text) {
    auto answer = run(patch_creator_links(*engine_, json::parse_value(text).value()));
    if (!answer) return std::unexpected(std::move(answer.error()));
    return json::parse_value(*answer).value();
  }
  // Reads the store itself rather than asking the engine for a view, so it shows exactly what was
  // saved; nullopt means nothing was.
  std::optional<std::string> stored() { return read_setting(engine_->store(), "creator_links").value(); }
};

// A patch is laid over what is stored; the answer, the overlays' "state"
// and the page's "links" carry the links with what overlays show.
TEST_F(CreatorLinks, APatchMergesIsStoredAndIsSentToOverlaysThenThePage) {
  store::ConnectedAccount kick;
  kick.platform = "kick";
  kick.user_id = "u";
  kick.login = "ada_k";
  kick.display_name = "Ada";
  ASSERT_TRUE(store::upsert_account(engine_->store(), kick));
  // 86'400'000 ms is 24 * 60 * 60 * 1000, one day after the engine's own clock, so the "next"
  // stream stays ahead however long the test takes.
  const std::int64_t later = engine_->clock().now_unix_ms() + 86'400'000;
  // The past stream comes first in the list, so an answer that merely took the first entry would
  // give 1000 instead of `later`.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "schedule",
                                    R"([{"id":"past","info":{},"platforms":[],"start_ms":1000,"remind_minutes":0},)"
                                    R"({"id":"next","info":{},"platforms":[],"start_ms":)" +
                                        std::to_string(later) + R"(,"remind_minutes":0}])"));

  // Saves the members the second patch must keep ("twitch", "custom") and the one it must remove
  // ("zine"). It runs before the subscriptions, so its frames aren't the ones read below.
  auto first = patch(R"({"twitch":"ada","custom":[{"label":"Shop","value":"https://shop.example"}],"zine":"z"})");
  ASSERT_TRUE(first) << to_text(first.error());
  auto overlay = engine_->bus().subscribe_overlay();
  auto live = engine_->bus().subscribe_live();
  // A null removes the stored "zine"; for "youtube", which was never set, it must simply do no
  // harm.
  auto kept = patch(R"({"youtube":null,"zine":null})");
  ASSERT_TRUE(kept) << to_text(kept.error());
  EXPECT_EQ((*kept)["twitch"], "ada") << "an absent member keeps its value";
  EXPECT_EQ((*kept)["custom"].size(), 1u);
  EXPECT_FALSE(kept->contains("zine"));
  EXPECT_EQ((*kept)["resolved"]["next_stream_at"], later);
  EXPECT_EQ(json::parse_value(stored().value()).value()["twitch"], "ada");

  auto state = run(overlay.recv());
  ASSERT_TRUE(state);
  // An overlay message holds its text in a `frame` member, while a live message points at the text
  // itself, so the two are unwrapped differently. The links also sit one level deeper here, under
  // "data.links".
  const auto state_frame = json::parse_value(*(*state)->frame).value();
  EXPECT_EQ(state_frame["type"], "state");
  EXPECT_EQ(state_frame["data"]["links"], *kept);
  auto links = run(live.recv());
  ASSERT_TRUE(links);
  const auto links_frame = json::parse_value(**links).value();
  EXPECT_EQ(links_frame["type"], "links");
  EXPECT_EQ(links_frame["data"], *kept);
}

// Covers two refusals that must leave the store alone: a patch that breaks the rules, and a good
// patch over a stored text that can't be parsed.
TEST_F(CreatorLinks, StoredLinksThatDontReadAreNeverWrittenOver) {
  // The entry's place counts from 0: in [{...}, "x"] the bad one is second, so the message names
  // "custom.1".
  const std::pair<const char*, const char*> refusals[] = {
      {"[1]", "Links must be a JSON object."},
      {R"({"custom":[{"label":"a","value":"b"},"x"]})", "custom.1: must be an object."},
  };
  for (const auto& [body, want] : refusals) {
    auto refused = patch(body);
    ASSERT_FALSE(refused) << body;
    EXPECT_TRUE(refused.error().is<EngineError::Invalid>()) << body;
    EXPECT_EQ(to_text(refused.error()), want);
  }
  // Nothing was stored at the start, so a patch saved in spite of its refusal would show up here.
  EXPECT_EQ(stored(), std::nullopt);

  // Written straight to the store, since the patch route would never save such a text. The patch
  // that follows is well formed, so its failure can only come from what is stored.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "creator_links", "{not json"));
  auto damaged = patch(R"({"twitch":"x"})");
  ASSERT_FALSE(damaged);
  const auto* record = damaged.error().as<EngineError::Record>();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->record.code, "storage");
  EXPECT_TRUE(record->record.message.starts_with("Saved ")) << record->record.message;
  EXPECT_EQ(stored(), std::optional<std::string>("{not json"));

  // Pushing counts them as none rather than failing.
  auto live = engine_->bus().subscribe_live();
  // The task returns nothing, so the frame is the only sign that the push went ahead.
  run(push_creator_links(*engine_));
  auto pushed = run(live.recv());
  ASSERT_TRUE(pushed);
  EXPECT_EQ(json::parse_value(**pushed).value()["data"]["twitch"], nullptr);
}

}  // namespace
}  // namespace corvalith::engine
