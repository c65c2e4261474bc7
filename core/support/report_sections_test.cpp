#include "core/support/report_sections.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(AppendReportSection, HeadingThenTheBodyWithoutItsTrailingLineFeeds) {
  struct Case {
    std::string_view title, body, want;
  };
  const Case cases[] = {
      {"SUMMARY", "a\n\n", "\n=== SUMMARY ===\na\n"},
      {"T", "", "\n=== T ===\n\n"},
      {"T", "\n\n\n", "\n=== T ===\n\n"},
      {"T", "line\r\n", "\n=== T ===\nline\r\n"},
      {"T", "x\u2028", "\n=== T ===\nx\u2028\n"},
      {"T", "x ", "\n=== T ===\nx \n"},
      {"T", "\n\nx", "\n=== T ===\n\n\nx\n"},
      {"", "b", "\n===  ===\nb\n"},
      {"a\n=b", "c", "\n=== a\n=b ===\nc\n"},
  };
  for (const auto& c : cases) {
    std::string report;
    append_report_section(report, c.title, c.body);
    EXPECT_EQ(report, c.want) << c.body;
  }
  std::string report = "kept";
  append_report_section(report, "LOGS (last 512 KB, redacted)", "z");
  EXPECT_EQ(report, "kept\n=== LOGS (last 512 KB, redacted) ===\nz\n");
}

}  // namespace
}  // namespace corvalith::core
