/*
 * Compares the schema's serialized text, where "format" comes before "type" although the code
 * builds them the other way round.
 */
#include "engine/api/upload_schema.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::engine {
namespace {

TEST(UploadSchema, IsABinaryString) {
  EXPECT_EQ(json::value_to_text(binary_string_schema()), R"({"format":"binary","type":"string"})");
}
}  // namespace
}  // namespace corvalith::engine
