/*
 * Checks the embedded tables and the lookup that depends on them. The first test goes through
 * every entry of both tables, since one entry out of order can hide others from the bisection. The
 * second tries near misses and backslash paths, on the real tables and on a small one made by
 * hand.
 */
#include "server/pages/embedded_assets.hpp"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>


namespace corvalith::server {
namespace {

TEST(EmbeddedAssets, TablesAreSortedWithMatchingDigests) {
  for (auto table : {ui_asset_table(), overlay_asset_table()}) {
    ASSERT_FALSE(table.empty());
    // Equal neighbours would pass this check. The lookup below catches them: it returns the first
    // of the two, so the address of the second doesn't match.
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const AssetEntry& a, const AssetEntry& b) { return a.path < b.path; }));
    for (const auto& e : table) {
      std::array<std::uint8_t, 32> digest{};
      // Worked out again from the embedded bytes, so a digest that no longer belongs to its
      // content is noticed.
      SHA256(e.bytes.data(), e.bytes.size(), digest.data());
      EXPECT_EQ(digest, e.sha256) << e.path;
      EXPECT_GT(e.modified, 0u) << e.path;
      EXPECT_EQ(find_asset(table, e.path), &e) << "every entry is found: " << e.path;
    }
  }
}

TEST(EmbeddedAssets, ExactPathsOnly) {
  const AssetEntry* index = lookup_ui_asset("index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->mime_type, "text/html");
  EXPECT_NE(asset_text(*index).find("<script type=\"module\" src=\"main.js\">"), std::string_view::npos)
      << "the page runs the interface";
  // The web libraries were staged in with the interface's own files.
  const AssetEntry* libraries = lookup_ui_asset("libraries.js");
  ASSERT_NE(libraries, nullptr);
  EXPECT_NE(asset_text(*libraries).find("preact.js"), std::string_view::npos);
  for (std::string_view miss : {"/index.html", "INDEX.HTML", "", "./index.html", "../ui/index.html", "index.htm"}) {
    EXPECT_EQ(lookup_ui_asset(miss), nullptr) << miss;
  }
  // Two failed lookups would also compare equal, which the next check rules out.
  EXPECT_EQ(lookup_overlay_asset("assets\\overlay.js"), lookup_overlay_asset("assets/overlay.js"));
  ASSERT_NE(lookup_overlay_asset("assets/overlay.js"), nullptr);
  EXPECT_EQ(lookup_overlay_asset("assets/overlay.js")->mime_type, "text/javascript");
  EXPECT_EQ(lookup_overlay_asset("designs/catalog.json")->mime_type, "application/json");

  // Between two neighbours nothing is found.
  const AssetEntry table[] = {{"a", 0, 0, "", {}, {}}, {"b/c", 0, 0, "", {}, {}}, {"b/d", 0, 0, "", {}, {}}};
  // The search for "b/cc" stops at "b/d" and the one for "b" at "b/c"; both are misses only
  // because the paths are then compared.
  EXPECT_EQ(find_asset(table, "b/c"), &table[1]);
  EXPECT_EQ(find_asset(table, "b/cc"), nullptr);
  EXPECT_EQ(find_asset(table, "b"), nullptr);
  EXPECT_EQ(find_asset(table, "b\\d"), &table[2]);
}

}  // namespace
}  // namespace corvalith::server
