/*
 * Runs a table of filters, values and wanted texts through apply_template_filter, covering
 * multi-byte characters, empty values and the limits of truncation.
 */
#include <gtest/gtest.h>

#include "core/text/template_filter.hpp"

namespace corvalith::core {
namespace {

TEST(TemplateFilter, AppliesEachFilter) {
  struct Case { TemplateFilter filter; std::string_view value; std::string_view want; };
  // Some literals are split after a hex escape because a following "e", "B" or "b" would be read
  // as another hex digit. The upper case of U+00DF is two letters, so a result can have more
  // characters than its value.
  const Case kCases[] = {
      {TemplateFilter::Upper{}, "stra\xC3\x9F" "e", "STRASSE"},
      {TemplateFilter::Lower{}, "\xC3\x84" "BC", "\xC3\xA4" "bc"},
      {TemplateFilter::Title{}, "hello  wORLD\u00A0\xC3\x9F" "x", "Hello  WORLD\u00A0SSx"},
      {TemplateFilter::Title{}, "", ""},
      {TemplateFilter::Truncate{5}, "abcdef", "abcd\u2026"},
      {TemplateFilter::Truncate{6}, "abcdef", "abcdef"},
      {TemplateFilter::Truncate{2}, "\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\u2026"},
      {TemplateFilter::Truncate{0}, "abc", "\u2026"},
      {TemplateFilter::Truncate{0}, "", ""},
      {TemplateFilter::Default{"Come hang out."}, "   ", "Come hang out."},
      {TemplateFilter::Default{"x"}, "", "x"},
      {TemplateFilter::Default{"x"}, " y ", " y "},
  };
  for (const auto& c : kCases) EXPECT_EQ(apply_template_filter(c.filter, c.value), c.want) << c.value;
}

}  // namespace
}  // namespace corvalith::core
