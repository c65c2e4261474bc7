/*
 * Guards the promise that settings documents are written in full, even where a member is empty or
 * zero. Each view's result is reduced to its member names and compared with an exact list, so
 * adding, removing or renaming a member fails here until the list is updated. The filter's nested
 * sections are checked the same way.
 */
#include "core/settings/chat_feature_views.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "core/settings/feature_defaults.hpp"

namespace corvalith::core {
namespace {

// Collects only the keys of an object, in the order the object iterates them, and leaves the
// values out of the comparison.
std::vector<std::string> members(const json::Value& v) {
  std::vector<std::string> out;
  for (const auto& [k, _] : v.items()) out.push_back(k);
  return out;
}

using Names = std::vector<std::string>;

// Every member is written whatever it holds; the object lists them in byte order.
TEST(ChatFeatureViews, EveryDocumentWritesEveryMember) {
  PanicConfig panic;
  // An empty hotkey would disappear if the writer skipped empty strings; it must come out as "".
  panic.hotkey = "";
  const json::Value p = chat_safety_settings_to_json(panic);
  EXPECT_EQ(members(p), (Names{"emote_only", "followers_only", "followers_only_minutes", "hold_new_accounts", "hotkey",
                               "pause_alerts", "pause_tts", "slow_mode_seconds", "subscribers_only"}));
  EXPECT_EQ(p.at("hotkey"), "");

  FilterConfig filter = default_filter_config();
  // The word list and the role mask are emptied on purpose, to show that an empty list and a zero
  // are still written.
  filter.words.list.clear();
  filter.exempt_roles = 0;
  const json::Value f = filter_settings_to_json(filter);
  EXPECT_EQ(members(f), (Names{"caps", "emotes", "exempt_roles", "links", "max_length", "solicitation", "symbols",
                               "timeout_seconds", "words"}));
  EXPECT_EQ(members(f.at("words")), (Names{"action", "enabled", "list", "lookalikes"}));
  // An empty list must be written as [], so the page can read it as a list without a special case.
  EXPECT_EQ(f.at("words").at("list"), json::Value::array());
  EXPECT_EQ(members(f.at("links")), (Names{"action", "allow_domains", "allow_roles", "enabled", "hold_first_time"}));
  EXPECT_EQ(members(f.at("caps")), (Names{"action", "enabled", "max_percent", "min_length"}));
  EXPECT_EQ(members(f.at("emotes")), (Names{"action", "enabled", "max"}));
  EXPECT_EQ(members(f.at("symbols")), (Names{"action", "enabled", "max_percent"}));
  EXPECT_EQ(members(f.at("solicitation")), (Names{"action", "enabled"}));
  EXPECT_EQ(f.at("exempt_roles"), 0);

  EXPECT_EQ(members(loyalty_settings_to_json(default_loyalty_config())),
            (Names{"enabled", "follow_bonus", "interval_min", "name", "per_interval", "raid_bonus", "sub_bonus",
                   "tip_bonus"}));
  EXPECT_EQ(members(moments_settings_to_json(MomentsConfig{})),
            (Names{"big_gift_value", "big_sub_gift", "big_tip", "first_chatters", "markers", "raid_viewers", "sound",
                   "spike_factor", "spike_min", "twitch_markers", "volume", "youtube_chapters"}));
  EXPECT_EQ(members(welcome_settings_to_json(default_welcome_config())),
            (Names{"enabled", "returning_badge", "returning_days", "template"}));
}

}  // namespace
}  // namespace corvalith::core
