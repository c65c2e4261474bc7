/*
 * Covers validation of whole link records and the normalizing of single links. Most validation
 * cases go through outcome(), which turns the result into "ok" or the exact message, so both the
 * field path and the wording are pinned.
 */
#include "core/links/links.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/links/link_fields.hpp"

namespace corvalith::core {
namespace {

std::string outcome(CreatorLinks l) {
  auto r = validate_creator_links(std::move(l));
  return r ? "ok" : to_text(r.error());
}

TEST(CreatorLinks, Check) {
  CreatorLinks six;
  six.custom.assign(6, CustomLink{"Shop", "shop.example"});
  EXPECT_EQ(outcome(six), "ok");
  CreatorLinks seven;
  // All seven are blank, which shows that the limit is applied before blank rows are dropped.
  seven.custom.assign(7, CustomLink{"", ""});
  EXPECT_EQ(outcome(seven), "custom: add at most 6 custom links.");

  CreatorLinks blanks;
  // The blank first row is skipped, yet the problem names index 1, the row's place in the input.
  blanks.custom = {{"  ", "  "}, {"Shop", ""}};
  EXPECT_EQ(outcome(blanks), "custom.1.value: enter a link or handle.");
  CreatorLinks no_label;
  no_label.custom = {{"", "shop.example"}};
  EXPECT_EQ(outcome(no_label), "custom.0.label: enter a label.");
  CreatorLinks long_label;
  long_label.custom = {{std::string(41, 'l'), "x"}};
  EXPECT_EQ(outcome(long_label), "custom.0.label: must be at most 40 characters.");

  CreatorLinks l;
  l.custom = {{"  ", " "}, {" Merch ", " shop.example/a "}};
  l.twitch = "   ";
  l.website = " example.com ";
  auto r = validate_creator_links(l);
  ASSERT_TRUE(r) << to_text(r.error());
  // A field of spaces becomes absent, not an empty string.
  EXPECT_FALSE(r->twitch);
  EXPECT_EQ(r->website, "example.com");
  EXPECT_EQ(r->custom, (std::vector<CustomLink>{{"Merch", "shop.example/a"}}));

  CreatorLinks tab;
  tab.schedule_text = "Mon\tWed";
  EXPECT_EQ(outcome(tab), "schedule_text: control characters are not allowed.");
  CreatorLinks js;
  // The space inside the word must not hide the scheme.
  js.website = "jav ascript:alert(1)";
  EXPECT_EQ(outcome(js), "website: javascript: and unsafe link schemes are not allowed.");
  CreatorLinks at;
  at.twitch = "@";
  EXPECT_EQ(outcome(at), "twitch: enter a valid handle or link.");
  CreatorLinks wide;
  wide.youtube = std::string(120, 'y');
  // The limit applies to the typed text: 120 characters pass although the canonical form with
  // "youtube.com/@" is longer.
  EXPECT_EQ(outcome(wide), "ok");
  wide.youtube = std::string(121, 'y');
  EXPECT_EQ(outcome(wide), "youtube: must be at most 120 characters.");

  // "theme" has no field of its own, so it must travel through `others` and come out again after
  // validation.
  auto kept = json::from_text<CreatorLinks>(R"({"twitch":"me","theme":"dark"})");
  ASSERT_TRUE(kept);
  auto back = validate_creator_links(*kept);
  ASSERT_TRUE(back);
  EXPECT_NE(json::to_text(*back).find(R"("theme":"dark")"), std::string::npos);
}

TEST(LinkFields, Normalizing) {
  EXPECT_EQ(normalize_link("twitch", "HTTPS://www.Twitch.tv/SomeOne/"), "Twitch.tv/SomeOne");
  EXPECT_EQ(normalize_link("twitch", "@@SomeName"), "twitch.tv/somename");
  // Stacked prefixes and several trailing slashes all go.
  EXPECT_EQ(normalize_link("website", "HTTPS://http://example.com/a//"), "example.com/a");
  EXPECT_EQ(normalize_link("website", "@name"), "@name");
  EXPECT_EQ(normalize_link("custom", "@name"), "@name");
  EXPECT_EQ(normalize_link("youtube", "chan"), "youtube.com/@chan");
  EXPECT_FALSE(normalize_link("twitch", "@"));
  EXPECT_TRUE(is_unsafe_link("https://javascript:x"));
  EXPECT_TRUE(is_unsafe_link("ftp://host/file"));
  // A scheme inside a query is part of an ordinary address and is not refused.
  EXPECT_FALSE(is_unsafe_link("https://example.com/?u=ftp://x"));
}

}  // namespace
}  // namespace corvalith::core
