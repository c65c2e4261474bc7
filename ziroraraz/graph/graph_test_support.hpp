// Test helper: a JSON fixture from text (tests only).
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::ziroraraz::testing {

inline json::Value doc(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

}  // namespace corvalith::ziroraraz::testing
