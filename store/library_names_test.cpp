/*
 * Checks the naming rules with small shelves built in memory. Wanted ids are compared whole, so a
 * change in how slugs are cut or numbered shows up here.
 */
#include "store/library_names.hpp"

#include <gtest/gtest.h>

namespace corvalith::store {
namespace {

// Each id doubles as the display name, which is enough because new_entry_id looks at ids alone.
Shelf shelf_with_ids(std::initializer_list<std::string_view> ids) {
  Shelf s;
  for (auto id : ids) s.list.push_back({std::string(id), std::string(id)});
  return s;
}

TEST(LibraryNames, IdsAreSlugsThatAreFreeFileNames) {
  struct Case {
    std::string_view name;
    Shelf shelf;
    std::string want;
  };
  const std::string sixty(60, 'A');
  // In "Größe" the two letters in the middle are four bytes in UTF-8 but give a single dash. "CON"
  // and "Import" become reserved ids once in lower case, so they get a number although the shelf
  // is empty.
  const Case cases[] = {
      {"My Scenes!", {}, "my-scenes"},
      {"  two   words  ", {}, "two-words"},
      {"Größe", {}, "gr-e"},
      {"!!!", {}, "set"},
      {"", shelf_with_ids({"set"}), "set-2"},
      {"CON", {}, "con-2"},
      {"lpt3", {}, "lpt3-2"},
      {"Import", {}, "import-2"},
      {sixty, {}, std::string(40, 'a')},
      {sixty, shelf_with_ids({std::string(40, 'a')}), std::string(40, 'a') + "-2"},
      {"main", shelf_with_ids({"main", "main-2"}), "main-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(new_entry_id(c.name, c.shelf), c.want) << c.name;
}

TEST(LibraryNames, DeviceNamesAreUnavailableBeforeTheirFirstDot) {
  EXPECT_TRUE(entry_id_unavailable({}, "nul.txt"));
  EXPECT_TRUE(entry_id_unavailable({}, "Com7"));
  EXPECT_FALSE(entry_id_unavailable({}, "com0"));
  EXPECT_FALSE(entry_id_unavailable({}, "console"));
}

TEST(LibraryNames, DisplayNamesAreUniqueIgnoringCase) {
  Shelf s;
  s.list.push_back({"main", "Main"});
  EXPECT_EQ(unique_entry_name("main", s), "main 2");
  // With "Main 2" on the shelf the first candidate, "main 2", is taken despite its case, so the
  // count moves to 3.
  s.list.push_back({"main-2", "Main 2"});
  EXPECT_EQ(unique_entry_name("main", s), "main 3");
  EXPECT_EQ(unique_entry_name("Other", s), "Other");
}

TEST(LibraryNames, FindAndDefault) {
  const Shelf d = default_shelf();
  EXPECT_EQ(d.current, "untitled");
  ASSERT_EQ(d.list.size(), 1u);
  EXPECT_EQ(d.list[0], (Entry{"untitled", "Untitled"}));
  EXPECT_NE(find_entry(d, "untitled"), nullptr);
  // Ids are compared exactly, unlike display names.
  EXPECT_EQ(find_entry(d, "Untitled"), nullptr);
}

}  // namespace
}  // namespace corvalith::store
