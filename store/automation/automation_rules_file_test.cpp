/*
 * Writes rule files into a temporary data folder and checks which one the loader settles on: the
 * main file, its copy, or neither.
 */
#include "store/automation/automation_rules_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends, before the
// loader opens it.
void write(const std::filesystem::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }

TEST(AutomationRulesFile, ARefusedFileFallsBackToItsCopyAndNothingUsableIsNoRules) {
  testing::TempFolder dir;
  const auto file = dir.path() / "automations.json";
  EXPECT_TRUE(load_automation_rules(dir.path()).empty());

  write(file, R"([{"id":"r1","name":"Hi","when":{"type":"follow"}}])");
  auto rules = load_automation_rules(dir.path());
  ASSERT_EQ(rules.size(), 1u);
  // Fields left out of the JSON take their defaults: switched on, no actions, a cooldown of 10.
  EXPECT_TRUE(rules[0].on);
  EXPECT_TRUE(rules[0].then.empty());
  EXPECT_EQ(rules[0].cooldown_s, 10u);

  write(dir.path() / "automations.json.bak", R"([{"id":"old","name":"Old","when":{"type":"sub"}}])");
  // Each text parses as JSON but breaks one rule, such as a fractional cooldown, a missing
  // trigger, a repeated id or a space in an id.
  const std::string_view refused[] = {
      R"([{"id":"r1","name":"Hi","when":{"type":"follow"},"cooldown_s":10.5}])",
      R"([{"id":"r1","name":"Hi","when":{"type":"follow"},"cooldown_s":null}])",
      R"([{"id":"r1","name":"Hi"}])",
      R"({"id":"r1"})",
      R"([{"id":"a","name":"A","when":{"type":"sub"}},{"id":"a","name":"B","when":{"type":"sub"}}])",
      R"([{"id":"bad id","name":"A","when":{"type":"sub"}}])",
  };
  for (const auto text : refused) {
    write(file, text);
    auto back = load_automation_rules(dir.path());
    ASSERT_EQ(back.size(), 1u) << text;
    EXPECT_EQ(back[0].id, "old") << text;
  }
}

}  // namespace
}  // namespace corvalith::store
