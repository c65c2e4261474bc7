/*
 * Runs the catalogue path in three steps: the embedded catalogue from loading to installing, the
 * reader alone on hand-made texts, and the installer alone on hand-made designs. The two helpers
 * build the JSON, and a log capture shows which warning each refusal leaves. Results are checked
 * together with the log, so a design that vanishes silently fails the test too.
 */
#include "server/pages/builtin_designs.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"

namespace corvalith::server {
namespace {

// The width is pasted in as raw JSON, so a caller can pass "0" to get a design that reads well but
// fails the design check.
std::string widget(std::string_view id, std::string_view w = "640") {
  return std::string(R"({"schema":1,"id":")") + std::string(id) +
         R"(","name":"G","tags":{"style":"minimal","motion":"still"},"origin":{"type":"built_in","from":null},"kind":"widget","content":{"widget":"goal","w":)" +
         std::string(w) + R"(,"h":96,"style":{}}})";
}

// The version is text so that numbers too large for the field can be written. The extra "note"
// member shows that unknown members are tolerated.
std::string catalog(std::string_view format, std::string_view version, std::string designs) {
  return std::string(R"({"format":")") + std::string(format) + R"(","version":)" + std::string(version) +
         R"(,"designs":[)" + designs + "],\"note\":1}";
}

TEST(BuiltinDesigns, TheShippedCatalogueInstallsWhole) {
  base::testing::LogCapture log;
  auto designs = load_builtin_designs();
  ASSERT_FALSE(designs.empty());
  BuiltinDesigns slot;
  // Taken before the move, after which the vector's size can't be relied on.
  const auto count = designs.size();
  install_builtin_designs(slot, std::move(designs));
  EXPECT_EQ(slot.get()->size(), count);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST(BuiltinDesigns, CatalogueFormatAndVersion) {
  struct Case {
    std::string text;
    std::size_t designs;
    std::string warning;
  };
  // 4294967296 is 2^32, one more than std::uint32_t holds, so it fails as unreadable and not as an
  // unknown version. The last case gives the record as an array, whose values are matched to the
  // fields in their declared order.
  const Case cases[] = {
      {catalog("corvalith-designs", "0", widget("builtin.a")), 1, ""},
      {catalog("corvalith-designs", "1", ""), 0, ""},
      {catalog("corvalith-designs", "2", widget("builtin.a")), 0, "unknown design catalogue"},
      {catalog("Corvalith-designs", "1", widget("builtin.a")), 0, "unknown design catalogue"},
      {catalog("corvalith-designs ", "1", widget("builtin.a")), 0, "unknown design catalogue"},
      {R"({"format":"corvalith-designs","version":1})", 0, "the built-in design catalogue can't be read"},
      {catalog("corvalith-designs", "4294967296", ""), 0, "the built-in design catalogue can't be read"},
      {catalog("corvalith-designs", "1", widget("builtin.a") + ",5," + widget("builtin.b")), 2,
       "skipped a built-in design that can't be read"},
      {R"(["corvalith-designs",1,[]])", 0, ""},
  };
  for (const auto& c : cases) {
    base::testing::LogCapture log;
    EXPECT_EQ(read_design_catalog(c.text).size(), c.designs) << c.text;
    if (c.warning.empty()) {
      EXPECT_TRUE(log.lines().empty()) << c.text;
    } else {
      EXPECT_EQ(log.count(c.warning), 1u) << c.text;
    }
  }
}

TEST(BuiltinDesigns, BadRepeatedAndBrokenDesignsAreSkipped) {
  std::vector<core::Design> designs;
  // The second repeats an id and the third lacks the prefix, which makes two warnings of one kind.
  // The fourth has width 0 and is refused by the design check, so only the first remains.
  for (std::string text : {widget("builtin.a"), widget("builtin.a"), widget("custom"), widget("builtin.b", "0")}) {
    auto d = json::from_text<core::Design>(text);
    ASSERT_TRUE(d) << json::to_text(d.error());
    designs.push_back(*d);
  }
  base::testing::LogCapture log("corvalith_engine::designs");
  BuiltinDesigns slot;
  install_builtin_designs(slot, designs);
  ASSERT_EQ(slot.get()->size(), 1u);
  EXPECT_EQ(slot.get()->front().id, "builtin.a");
  EXPECT_EQ(log.count("skipped a built-in design with a bad or repeated id"), 2u);
  EXPECT_EQ(log.count("skipped a broken built-in design id=builtin.b"), 1u);
}

}  // namespace
}  // namespace corvalith::server
