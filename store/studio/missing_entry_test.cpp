/*
 * Checks that an empty lookup becomes a refusal whose wording follows the library kind and quotes
 * the id, and that a value that was found comes back unchanged, here the int 4.
 */
#include "store/studio/missing_entry.hpp"

#include <gtest/gtest.h>

namespace corvalith::store {
namespace {

TEST(MissingEntry, AbsentEntryIsTheLibrarysRefusal) {
  auto profile = missing_collection_error<int>(std::nullopt, LibraryKind::Profiles, "abc");
  ASSERT_FALSE(profile);
  EXPECT_EQ(to_text(profile.error()), "There's no profile with the id \"abc\".");
  auto collection = missing_collection_error<int>(std::nullopt, LibraryKind::Collections, "x");
  ASSERT_FALSE(collection);
  EXPECT_EQ(to_text(collection.error()), "There's no scene collection with the id \"x\".");
  EXPECT_EQ(missing_collection_error<int>(4, LibraryKind::Profiles, "abc"), 4);
}

}  // namespace
}  // namespace corvalith::store
