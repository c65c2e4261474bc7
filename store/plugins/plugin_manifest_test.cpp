/*
 * Pins down what the manifest reader accepts and the exact text of its errors, positions included,
 * then which body file each kind selects. A change in the wording or the column counting of the
 * JSON layer shows up here.
 */
#include "store/plugins/plugin_manifest.hpp"

#include <gtest/gtest.h>

namespace corvalith::store {
namespace {

TEST(PluginManifest, ReadsWithDefaultsAndRefusesWithTheFirstProblem) {
  struct Case {
    // Owns its text because some cases are joined at run time, and a view of those would dangle.
    std::string text;
    std::string_view error;  // empty: reads
  };
  // Nested deeper than the parser allows. In the case below, 50 characters come before the
  // brackets, so column 177 is the 127th bracket, or level 128 counting the outer object.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const Case cases[] = {
      {R"({"id":"a","name":"A","version":"1","kind":"effect"})", ""},
      {R"({"x":[{"y":null}],"id":"a","name":"A","version":"1","kind":"effect"})" "\n\n", ""},
      {R"({"id":"a","name":"A","version":"1"})", "missing field `kind` at line 1 column 35"},
      {R"({"name":"A","version":"1"})", "missing field `id` at line 1 column 26"},
      {R"({"id":"a","name":"A","version":"1","kind":"effect","author":null})",
       "invalid type: null, expected a string at line 1 column 64"},
      {R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14"},
      {R"({"id":"a","name":"A","version":"1","kind":"effect"} {})", "trailing characters at line 1 column 53"},
      {R"(["a","A","1","","","effect"])", "invalid type: sequence, expected struct Manifest at line 1 column 0"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n", "EOF while parsing a value at line 2 column 0"},
      {R"({"id":"a","name":"A","version":"1","kind":"effect","actions":[1]})",
       "invalid type: integer `1`, expected a string at line 1 column 63"},
      {R"({"id":"a","name":"A","version":"1","kind":"e","x":)" + deep + "}",
       "recursion limit exceeded at line 1 column 177"},
      {std::string(kPluginManifestLimit + 1, ' '), "the file is larger than 256 KiB, too large for a manifest"},
  };
  // Failure messages show only the first 80 characters of a refused text, as one case is over 256
  // KiB.
  for (const auto& c : cases) {
    auto got = parse_plugin_manifest(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << c.text << ": " << json::to_text(got.error());
      // The members not named here are empty, so equality also proves the defaults and that the
      // unknown member x leaves no trace.
      EXPECT_EQ(*got, (Manifest{.id = "a", .name = "A", .version = "1", .kind = "effect"}));
    } else {
      ASSERT_FALSE(got) << c.text.substr(0, 80);
      EXPECT_EQ(json::to_text(got.error()), c.error) << c.text.substr(0, 80);
    }
  }
}

TEST(PluginManifest, BodyFileFollowsTheKind) {
  auto m = parse_plugin_manifest(
      R"({"id":"a","name":"A","version":"1","kind":"logic","effect":"e.wgsl","module":"m.wasm","panel":"p.html",
          "actions":["go"],"author":"me","description":"d"})");
  ASSERT_TRUE(m);
  EXPECT_EQ(plugin_body_file(*m), "m.wasm");
  EXPECT_EQ(m->actions, std::vector<std::string>{"go"});
  EXPECT_EQ(m->author, "me");
  m->kind = "panel";
  EXPECT_EQ(plugin_body_file(*m), "p.html");
  // An unknown kind reads the effect member, like "effect" itself.
  m->kind = "other";
  EXPECT_EQ(plugin_body_file(*m), "e.wgsl");
}

}  // namespace
}  // namespace corvalith::store
