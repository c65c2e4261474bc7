/*
 * Checks that new object ids differ even when made back to back, and that copying an array of
 * records gives each object a fresh id of 32 lower-case hex digits.
 */
#include "studio/document/names.hpp"

#include <gtest/gtest.h>

#include <string>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

bool is_record_uuid(const json::Value& v) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(RecordUuids, EveryCopyGetsAnIdOfItsOwn) {
  // Made back to back, within one clock tick or not.
  const auto a = new_object_id(), b = new_object_id();
  EXPECT_NE(a, b);
  EXPECT_TRUE(is_record_uuid(json::Value(a))) << a;

  const auto copies =
      copy_with_new_uuid(parse(R"([{"name":"F","uuid":"old","settings":{"a":1}},null,{"name":"F"},3])"));
  ASSERT_EQ(copies.size(), 4U);
  EXPECT_TRUE(is_record_uuid(copies[0]["uuid"]));
  EXPECT_EQ(copies[0]["settings"], parse(R"({"a":1})"));
  // The first and third records share a name and only the first had a uuid, yet both come back
  // with new and different ones.
  EXPECT_EQ(copies[1].size(), 1U);  // null: an object holding only the uuid
  EXPECT_TRUE(is_record_uuid(copies[1]["uuid"]));
  EXPECT_NE(copies[0]["uuid"], copies[2]["uuid"]);
  EXPECT_EQ(copies[3], json::Value(3));
  // Only an array is copied: a lone object gives an empty result, although it carries a uuid.
  EXPECT_TRUE(copy_with_new_uuid(parse(R"({"uuid":"x"})")).empty());
}

}  // namespace
}  // namespace corvalith::studio
