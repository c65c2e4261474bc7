/*
 * Runs the stream info rules from the outside: validation and its messages, cleaning, per-platform
 * overrides, presets, history, the YouTube category choice and the JSON form. Many cases build a
 * StreamInfo with one field set, pass it through validate_stream_info and compare either the
 * cleaned value or the text that to_text gives for the problem. Those texts are compared whole, so
 * a change of wording fails here just as a change of rule does. The tests share no state and can
 * run in any order.
 */
#include "core/show/stream_info.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

StreamInfo with_title(std::string t) {
  StreamInfo i;
  i.title = std::move(t);
  return i;
}

// Folds both outcomes into one string, so a table can hold accepted and refused inputs side by
// side. The cleaned info is dropped here; tests that care about it call validate_stream_info
// themselves.
std::string error_of(StreamInfo i) {
  auto r = validate_stream_info(std::move(i));
  return r ? std::string("ok") : to_text(r.error());
}

TEST(StreamInfo, FieldChecks) {
  const std::string kTitle = "title: write a title, or leave it out to keep the current one.";
  const std::string kTags = " can only have letters and numbers, up to 25 (no spaces).";
  struct Case {
    StreamInfo info;
    std::string want;
  };
  auto tags = [](std::vector<std::string> t) {
    StreamInfo i;
    i.tags = std::move(t);
    return i;
  };
  // Takes a pointer to member, so one helper fills language, description or thumbnail, which are
  // all optional strings.
  auto field = [](auto member, std::string v) {
    StreamInfo i;
    i.*member = std::move(v);
    return i;
  };
  // Fills the Twitch id alone, so the id cases below go through that one slot with the YouTube and
  // Kick ids absent.
  auto cat = [](std::string name, std::optional<std::string> twitch) {
    StreamInfo i;
    i.category = Category{std::move(name), {std::move(twitch), {}, {}}};
    return i;
  };
  const Case cases[] = {
      {with_title(" \t "), kTitle},
      {with_title(std::string(140, 'a')), "ok"},
      {with_title(std::string(141, 'a')), "title: 140 characters at most (Twitch's limit)."},
      {tags({"pixel art"}), "tags: \"pixel art\"" + kTags},
      {tags({std::string(30, 'a')}), "tags: \"" + std::string(30, 'a') + "\"" + kTags},
      {tags({std::string(60, 'b')}), "tags: \"" + std::string(40, 'b') + "\"" + kTags},
      {tags({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}), "tags: 10 tags at most."},
      {tags({"x-y", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}), "tags: \"x-y\"" + kTags},
      {field(&StreamInfo::language, "eng"), "language: a two-letter code like en, hi or es."},
      {field(&StreamInfo::language, "e1"), "language: a two-letter code like en, hi or es."},
      {field(&StreamInfo::language, "\u00e9"), "language: a two-letter code like en, hi or es."},
      {field(&StreamInfo::description, "a<b"), "description: YouTube doesn't allow < or > in a description."},
      {field(&StreamInfo::description, std::string(5001, 'd')), "description: 5000 characters at most (YouTube's limit)."},
      {field(&StreamInfo::thumbnail, "abc_DEF-1"), "ok"},
      {field(&StreamInfo::thumbnail, std::string(65, 't')), "thumbnail: pick a picture from your media library."},
      {field(&StreamInfo::thumbnail, "a.png"), "thumbnail: pick a picture from your media library."},
      {field(&StreamInfo::thumbnail, ""), "thumbnail: pick a picture from your media library."},
      {cat("Games", "1469"), "ok"},
      {cat("Games", "UC-abc"), "ok"},
      {cat("Games", "a_b"), "category: that category id isn't one a platform gave."},
      {cat("Games", ""), "category: that category id isn't one a platform gave."},
      {cat("Games", std::string(41, '1')), "category: that category id isn't one a platform gave."},
      {cat("  ", std::nullopt), "category: pick a category (1 to 100 characters)."},
      {StreamInfo{}, "Fill in at least one of title, category, tags, language, description or thumbnail."},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.info), c.want) << json::to_text(c.info);
}

TEST(StreamInfo, Cleaning) {
  StreamInfo i = with_title("A\tB");
  // The first three lose their # signs and outer spaces and then match without regard to case, so
  // one is left, in the spelling that came first. "#" and the blank tag clean to nothing and are
  // dropped.
  i.tags = std::vector<std::string>{"#Speedrun", "speedrun", " ##SPEEDRUN ", "#", "  "};
  i.language = "EN ";
  i.description = "\n\n";
  auto r = validate_stream_info(i);
  ASSERT_TRUE(r) << to_text(r.error());
  EXPECT_EQ(r->title, "A B");
  EXPECT_EQ(r->tags, (std::vector<std::string>{"Speedrun"}));
  EXPECT_EQ(r->language, "en");
  EXPECT_EQ(r->description, "");  // present and empty: it clears the description
  // The lone "#" is cleaned away, yet the info isn't refused as empty: a tag list that is present
  // counts as a field even with nothing in it.
  StreamInfo only_tags;
  only_tags.tags = std::vector<std::string>{"#"};
  EXPECT_EQ(error_of(only_tags), "ok");
  // "other" is accepted beside the two-letter codes, and is lowercased like them.
  StreamInfo other;
  other.language = "Other";
  EXPECT_EQ(validate_stream_info(other)->language, "other");
}

TEST(StreamInfo, Overrides) {
  // An override with no fields counts for nothing, so this info is refused as if it were blank.
  // Once the top level has a title the info passes, and the hollow override is removed from the
  // result.
  StreamInfo empty_override;
  empty_override.per.youtube = StreamInfo{};
  EXPECT_EQ(error_of(empty_override),
            "Fill in at least one of title, category, tags, language, description or thumbnail.");
  empty_override.title = "Hi";
  auto r = validate_stream_info(empty_override);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->per.youtube);

  // Neither level has a field of its own here, yet the nesting is what gets reported, not the
  // emptiness.
  StreamInfo nested;
  StreamInfo kick;
  kick.per.twitch = with_title("x");
  nested.per.kick = kick;
  EXPECT_EQ(error_of(nested), "per.kick: a platform's own fields can't have their own per-platform fields.");

  // An override is held to the same limits as the top level, so even a YouTube title stops at
  // Twitch's 140. The problem's platform puts "per.youtube." before the usual text.
  StreamInfo long_yt;
  long_yt.per.youtube = with_title(std::string(141, 'y'));
  EXPECT_EQ(error_of(long_yt), "per.youtube.title: 140 characters at most (Twitch's limit).");

  // Twitch's title and category win, while the tags, which its override leaves absent, come from
  // the top level.
  StreamInfo info = with_title("Main");
  info.tags = std::vector<std::string>{"a"};
  StreamInfo tw = with_title("Twitch title");
  tw.category = Category{"Art", {"509660", {}, {}}};
  info.per.twitch = tw;
  StreamInfo got = stream_info_for_platform(info, Platform::Twitch);
  EXPECT_EQ(got.title, "Twitch title");
  EXPECT_EQ(got.tags, info.tags);
  EXPECT_EQ(got.category->name, "Art");
  EXPECT_FALSE(got.per.twitch);
  // PerPlatform has no slot for Facebook, so it gets the top level alone, and the category set for
  // Twitch doesn't reach it.
  StreamInfo fb = stream_info_for_platform(info, Platform::Facebook);
  EXPECT_EQ(fb.title, "Main");
  EXPECT_FALSE(fb.category);
}

TEST(StreamInfo, PresetsHistoryAndCategories) {
  std::vector<Preset> stored = {{"p1", "CHILL", with_title("x"), 1}};
  // The name is trimmed and compared without regard to case, so "Chill " collides with the stored
  // "CHILL". The message shows the new name as cleaned, not the stored spelling.
  auto dup = validate_stream_info_preset({"p2", "Chill ", with_title("y"), 2}, stored);
  ASSERT_FALSE(dup);
  EXPECT_EQ(to_text(dup.error()), "A preset called \"Chill\" already exists.");
  // A preset saved again under its own id isn't a duplicate of itself, so it may keep its name.
  auto same = validate_stream_info_preset({"p1", "CHILL", with_title("y"), 2}, stored);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->updated_at, 2);
  EXPECT_EQ(to_text(validate_stream_info_preset({"p3", "  ", with_title("y"), 0}, stored).error()),
            "name: give the preset a name of 1 to 60 characters.");

  std::vector<HistoryEntry> history;
  // Entries 0 to 20 are pushed, one more than the history holds. The oldest, 0, falls off the
  // back, which leaves 20 in front and 1 at the end.
  for (int i = 0; i < 21; ++i) push_stream_info_history(history, {with_title("t"), i, {}});
  ASSERT_EQ(history.size(), 20u);
  EXPECT_EQ(history.front().at, 20);
  EXPECT_EQ(history.back().at, 1);

  CategoryIds ids;
  set_category_id(ids, Platform::Kick, "k1");
  set_category_id(ids, Platform::Facebook, "f1");
  EXPECT_EQ(ids, (CategoryIds{{}, {}, "k1"}));

  // Some names could fit more than one category, and these rows pin which wins: "Talk Music" gives
  // 22 although "Music" alone gives 10, and "Software and Game Development" gives 28, not the 20
  // of games. "Fortnite" shows the fallback.
  const std::pair<std::string_view, std::string_view> names[] = {
      {"Just Chatting", "22"}, {"Music", "10"}, {"Fortnite", "20"}, {"Software and Game Development", "28"},
      {"Minecraft", "26"},     {"Party Games", "26"}, {"Science & Arts", "26"}, {"Talk Music", "22"}};
  for (auto [name, want] : names) EXPECT_EQ(youtube_category_for(name), want) << name;
}

TEST(StreamInfo, DocumentForm) {
  // An absent category, tag list or language is written as null, while an absent description or
  // thumbnail and an empty `per` are left out. Both forms read back as absent, so the round trip
  // gives an equal value.
  StreamInfo i = with_title("T");
  i.per.youtube = with_title("Y");
  EXPECT_EQ(json::to_text(i),
            R"({"title":"T","category":null,"tags":null,"language":null,"per":{"youtube":{"title":"Y","category":null,"tags":null,"language":null}}})");
  auto back = json::from_text<StreamInfo>(json::to_text(i));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, i);
  PlatformResult r{Platform::Youtube, true, {"title"}, {}, std::nullopt, true, std::nullopt};
  EXPECT_EQ(json::to_text(r), R"({"platform":"youtube","ok":true,"applied":["title"],"skipped":[],"error":null,"waiting":true})");
}

TEST(StreamInfo, APresetReadsWithoutItsIdAndTimeAndWritesThemBoth) {
  auto fresh = json::from_text<Preset>(R"({"name":"Chill","info":{"title":"T"}})");
  ASSERT_TRUE(fresh) << json::to_text(fresh.error());
  EXPECT_EQ(fresh->id, "");
  EXPECT_EQ(fresh->updated_at, 0);
  // A record can also be read from an array in field order. The last element, updated_at, may be
  // missing, but one element alone is too few because name and info are required.
  auto short_form = json::from_text<Preset>(R"(["p1","Chill",{"title":"T"}])");
  ASSERT_TRUE(short_form) << json::to_text(short_form.error());
  EXPECT_EQ(short_form->id, "p1");
  EXPECT_EQ(short_form->updated_at, 0);
  EXPECT_EQ(json::to_text(json::from_text<Preset>(R"(["p1"])").error()),
            "invalid length 1, expected struct Preset with 4 elements at line 1 column 6");
  // The writer puts out id and updated_at even when they hold their defaults, though the reader
  // can do without them.
  EXPECT_TRUE(json::to_text(*short_form).starts_with(R"({"id":"p1","name":"Chill","info":)"));
  EXPECT_TRUE(json::to_text(*short_form).ends_with(R"(,"updated_at":0})"));
}

}  // namespace
}  // namespace corvalith::core
