/*
 * Feeds raw JSON text straight to the column readers and compares either the parsed value or the
 * rendered error. No database takes part, so the column index, given or defaulted, matters only
 * where it turns up in the error text. Refusals get as much attention as successes, because a
 * reader has to fail on a doubtful text instead of guessing.
 */
#include <gtest/gtest.h>

#include "store/tables/json_columns.hpp"

namespace corvalith::store {
namespace {

// Gives "ok" for a success, so a prefix check on the error text fails readably instead of reading
// an error that is not there.
template <class T>
std::string failure(const StoreResult<T>& r) {
  return r ? std::string("ok") : to_text(r.error());
}

TEST(JsonColumns, Enumerations) {
  EXPECT_EQ(event_origin_column("\"replay\"", 3).value(), core::EventOrigin::Replay);
  EXPECT_TRUE(failure(event_origin_column("\"later\"", 3)).starts_with("database error: Conversion error from type Text at index: 3, unknown variant"));
  EXPECT_EQ(event_platform_column("\"tips\"", 1).value(), core::Platform::Tips);
  // An object whose single key is the name, with null as its value, reads the same as the bare
  // string.
  EXPECT_EQ(event_platform_column(R"({"kick":null})", 1).value(), core::Platform::Kick);
  EXPECT_FALSE(event_platform_column("\"\"", 1));
  EXPECT_EQ(api_key_scopes_column(R"(["chat","go_live"])", 4).value(),
            (std::vector<core::ApiKeyScope>{core::ApiKeyScope::Chat, core::ApiKeyScope::GoLive}));
  // Names match by exact case: "chat" reads, "CHAT" does not.
  EXPECT_FALSE(api_key_scopes_column(R"(["CHAT"])", 4));
  EXPECT_EQ(media_kind_value(MediaKind::Sound), json::Value("sound"));
}

TEST(JsonColumns, DesignReferences) {
  EXPECT_EQ(design_ref_column("null").value(), std::nullopt);
  EXPECT_EQ(design_ref_column(R"({"scene":"s","id":"d"})").value(), (core::DesignRef{"d", "s", false, false}));
  EXPECT_EQ(design_ref_column(R"( ["d","s",true] )").value(), (core::DesignRef{"d", "s", true, false}));
  EXPECT_EQ(design_ref_column(R"(["d","s",true,true])").value(), (core::DesignRef{"d", "s", true, true}));
  // In order: no id, an array too short, a fifth element, a number as the scene, and a repeated
  // key.
  for (std::string_view bad : {R"({"scene":"s"})", R"(["s"])", R"(["d","s",true,true,true])", R"(["d",1])",
                               R"({"scene":"s","id":"d","id":"e"})"}) {
    const auto r = design_ref_column(std::string(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_TRUE(to_text(r.error()).starts_with("database error: Conversion error from type Text at index: 7, ")) << bad;
  }
}

TEST(JsonColumns, WholeTextOnly) {
  const std::string design =
      R"({"schema":1,"id":"a","name":"A","tags":{"style":"bold","motion":"smooth"},"origin":{"type":"scratch"},)"
      R"("kind":"widget","content":{"widget":"goal","w":640,"h":96,"style":{}}})";
  // Whitespace after the document is accepted, but any other trailing character fails the whole
  // column.
  EXPECT_TRUE(design_column(design + "\n"));
  EXPECT_FALSE(design_column(design + ","));
  EXPECT_EQ(string_list_column(R"(["a","b"])", 8).value(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(widgets_column("[]").value().empty());
  EXPECT_FALSE(widgets_column("{}"));
  EXPECT_EQ(displaced_defaults_column("[]").value().size(), 0u);
  EXPECT_TRUE(failure(alert_rule_column("{")).starts_with("database error: Conversion error from type Text at index: 0, "));
}

}  // namespace
}  // namespace corvalith::store
