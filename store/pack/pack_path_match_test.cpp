#include "store/pack/pack_path_match.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::store {
namespace {

TEST(PackPathMatch, SuffixAtASlashEitherWay) {
  const std::vector<std::string> entries{"Fonts/Brand/Logo.PNG", "img/a.png", "other/a.png", "b.png", "x/../y.png"};
  struct Case {
    std::string_view wanted;
    std::optional<std::size_t> first;
    std::optional<std::size_t> second;  // asked again after the first
  };
  const Case cases[] = {
      {"brand/logo.png", 0, std::nullopt},
      {"c:/users/me/pack/fonts/brand/logo.png", 0, std::nullopt},  // the author's own folder
      {"pack/fonts/brand/logo.png", 0, std::nullopt},
      {"a.png", 1, 2},  // two folders: the importer falls back to the file name
      {"b.png", std::nullopt, std::nullopt},  // an exact equal is not this step's
      {"../img/a.png", std::nullopt, std::nullopt},
      {"img/../../a.png", std::nullopt, std::nullopt},
      {"y.png", std::nullopt, std::nullopt},  // an entry that climbs out takes no part
  };
  for (const auto& c : cases) {
    const auto first = pack_path_suffix_match(c.wanted, entries);
    EXPECT_EQ(first, c.first) << c.wanted;
    if (first) {
      EXPECT_EQ(pack_path_suffix_match(c.wanted, entries, *first + 1), c.second) << c.wanted;
    }
  }
}

TEST(PackPathMatch, WantedPathIsNormalised) {
  EXPECT_EQ(normalize_pack_path("  .\\Fonts\\A.TTF "), "fonts/a.ttf");
  EXPECT_EQ(normalize_pack_path("/././/x/Y"), "x/y");
  EXPECT_EQ(normalize_pack_path("\xC3\x89/A"), "\xC3\x89/a");  // only ASCII letters are lowered
}

TEST(PackPathMatch, MaxNumericId) {
  struct Case {
    std::string_view list;
    std::optional<std::int64_t> want;
  };
  const Case cases[] = {
      {R"([{"id":3},{"id":"9"},{"id":2.5},{"id":-4},7])", 3},
      {R"([{"id":-4},{"id":-2}])", -2},
      {R"([{"id":9223372036854775807},{"id":9223372036854775808}])", 9223372036854775807},
      {"[]", std::nullopt},
      {R"([{"name":"x"}])", std::nullopt},
      {R"({"id":1})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(max_numeric_id(*json::parse_value(c.list)), c.want) << c.list;
}

}  // namespace
}  // namespace corvalith::store
