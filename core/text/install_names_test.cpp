#include "core/text/install_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::core {
namespace {

struct Named {
  std::string name;
};

TEST(InstallNames, ANameIsTakenInAnyCase) {
  const std::vector<Named> records = {{"Alerts"}, {"Overlay"}, {"STRASSE"}};
  EXPECT_TRUE(name_taken_ignoring_case(records, "overlay"));
  EXPECT_TRUE(name_taken_ignoring_case(records, "ALERTS"));
  // The full mapping: "ẞ" lower-cases to "ß", which isn't "ss".
  EXPECT_FALSE(name_taken_ignoring_case(records, "STRAẞE"));
  EXPECT_FALSE(name_taken_ignoring_case(records, "Overlay 2"));
  EXPECT_FALSE(name_taken_ignoring_case(std::vector<Named>{}, "Overlay"));
}

TEST(InstallNames, OnlyABareFileWithTheExtensionPasses) {
  struct Case {
    std::string text, extension;
    bool bare;
  };
  const std::vector<Case> cases = {
      {"main.wasm", "wasm", true},      {"a.b.html", "html", true},     {"main.WASM", "wasm", false},
      {".wasm", "wasm", false},         {"main.wasm2", "wasm", false},  {"main", "wasm", false},
      {"../main.wasm", "wasm", false},  {"dir\\main.wasm", "wasm", false}, {"sub/main.wasm", "wasm", false},
      {"", "wasm", false},              {"..", "wasm", false},          {"main.html", "wasm", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_bare_file_with_extension(c.text, c.extension), c.bare) << c.text;
}

}  // namespace
}  // namespace corvalith::core
