/*
 * Runs one table of inputs through decode_char_refs and compares the exact UTF-8 bytes. The cases
 * cover named and numeric references, missing semicolons, values that are no character, and text
 * that only looks like a reference.
 */
#include <gtest/gtest.h>

#include "base/text/html_refs.hpp"

namespace corvalith::base {
namespace {

TEST(HtmlRefs, DecodesLikeABrowser) {
  // The context belongs to each case because the same input can give two results: "&notit;" stays
  // whole in an attribute but starts with a decoded "not" sign in element content.
  struct Case { std::string_view in; RefContext where; std::string_view want; };
  const Case kCases[] = {
      {"url&lpar;x&rpar;", RefContext::Attribute, "url(x)"},
      {"&#40;&#x28;&#X28;&#0040", RefContext::Attribute, "(((("},
      {"&commat;import", RefContext::Attribute, "@import"},
      {"java&Tab;script&colon;", RefContext::Attribute, "java\tscript:"},
      {"&amp;&lt;&gt;&quot;&apos;", RefContext::Attribute, "&<>\"'"},
      {"&amp x", RefContext::Attribute, "& x"},     // legacy name without ";"
      {"?a=1&copy=2", RefContext::Attribute, "?a=1&copy=2"},  // before "=" it stays
      {"&notit;", RefContext::Attribute, "&notit;"},
      {"&notit;", RefContext::Text, "\xC2\xACit;"},
      {"&notin;", RefContext::Text, "\xE2\x88\x89"},
      {"&#0;&#xD800;&#x110000;", RefContext::Text, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&#x80;", RefContext::Text, "\xE2\x82\xAC"},
      {"&#;&#x;&nosuch;&", RefContext::Text, "&#;&#x;&nosuch;&"},
      {"&NotNestedGreaterGreater;", RefContext::Text, "\xE2\xAA\xA2\xCC\xB8"},
  };
  for (const auto& c : kCases) EXPECT_EQ(decode_char_refs(c.in, c.where), c.want) << c.in;
}

}  // namespace
}  // namespace corvalith::base
