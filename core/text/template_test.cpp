/*
 * Checks the template language from text to output: parsing, error texts, filters, size limits,
 * highlighted runs and the upgrade of old wordings. Most cases go through `run`, which folds
 * success and failure into one string, so good and bad templates share a table. The span and
 * one-call tests use the public wrappers instead, where a failed parse shows the text as written.
 */
#include "core/text/template.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

// The rendered text, or the error's display text in brackets.
std::string run(std::string_view text, const TemplateValues& values = {}) {
  auto parts = parse_template(text);
  if (!parts) return "[" + template_error_text(parts.error()) + "]";
  return render_template(*parts, values);
}

TEST(Template, ParsesAndRenders) {
  // The names cover a dot and the "count:" form; "blank" holds only spaces, which a default filter
  // treats as empty.
  const TemplateValues values = {{"name", "ann lee"}, {"user.name", "u"}, {"count:deaths", "7"}, {"blank", "  "}};
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  // Escapes and stray braces come first, then names and filters, then errors. In
  // "{name|upper|truncate:5}" the value becomes "ANN LEE", seven characters, and truncation keeps
  // "ANN " plus the ellipsis. Error positions count characters from 0, so the brace after "é" is
  // at 1 although it is the third byte.
  const Case cases[] = {
      {"", ""},
      {"{{name}}", "{name}"},
      {"}}", "}"},
      {"}", "}"},
      {"a}b{{", "a}b{"},
      {"{name} just followed!", "ann lee just followed!"},
      {"{ user.name }", "u"},
      {"{count:deaths} deaths", "7 deaths"},
      {"[{missing}]", "[]"},
      {"{name|upper|truncate:5}", "ANN …"},
      {"{name|truncate:+3}", "an…"},
      {"{name|title}", "Ann Lee"},
      {"{missing|default:}", ""},
      {"{missing|default: friend}", " friend"},
      {"{missing|default:\"a lot\"}", "a lot"},
      {"{blank|default:x}", "x"},
      {"{name | upper }", "ANN LEE"},
      {"Hi {", "[a '{' at character 3 is never closed]"},
      {"{a}{", "[a '{' at character 3 is never closed]"},
      {"é{", "[a '{' at character 1 is never closed]"},
      {"{}", "['{}' isn't a valid variable name]"},
      {"{ }", "['{ }' isn't a valid variable name]"},
      {"{user-name}", "['{user-name}' isn't a valid variable name]"},
      {"{naïve}", "['{naïve}' isn't a valid variable name]"},
      {"{count:}", "['{count:}' isn't a valid variable name]"},
      {"{count:a-b}", "['{count:a-b}' isn't a valid variable name]"},
      {"{other:deaths}", "['{other:deaths}' isn't a valid variable name]"},
      {"{x-y|upper}", "['{x-y|upper}' isn't a valid variable name]"},
      {"{name|truncate}", "['truncate' isn't a known filter (use upper, lower, title, truncate:N or default:text)]"},
      {"{name|truncate:-1}", "['truncate:-1' isn't a known filter (use upper, lower, title, truncate:N or default:text)]"},
      {"{name|truncate:18446744073709551616}",
       "['truncate:18446744073709551616' isn't a known filter (use upper, lower, title, truncate:N or default:text)]"},
      {"{name| shout }", "['shout' isn't a known filter (use upper, lower, title, truncate:N or default:text)]"},
      {"{name|upper:x}", "['upper:x' isn't a known filter (use upper, lower, title, truncate:N or default:text)]"},
      {"{name|default}", "['default' isn't a known filter (use upper, lower, title, truncate:N or default:text)]"},
      {"{name|Upper}", "['Upper' isn't a known filter (use upper, lower, title, truncate:N or default:text)]"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text, values), c.want) << c.text;
}

TEST(Template, PartsJoinLiteralsAndKeepFilterOrder) {
  // Escaped braces don't split a literal, so "a{{b}}c" is one part and the two placeholders make
  // three in all.
  auto parts = parse_template("a{{b}}c{n|lower|default:x}{n}");
  ASSERT_TRUE(parts);
  // Stops the test on a wrong size, since the lines below index into the parts.
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[0], TemplatePart{template_part::Literal{"a{b}c"}});
  const auto& p = std::get<template_part::Placeholder>((*parts)[1]);
  ASSERT_EQ(p.filters.size(), 2u);
  EXPECT_EQ(p.filters[1], TemplateFilter{template_filter::Default{"x"}});
  EXPECT_EQ(template_placeholder_names(*parts), (std::vector<std::string_view>{"n", "n"}));
}

TEST(Template, LimitsOnTemplateAndOutput) {
  EXPECT_TRUE(parse_template(std::string(2000, 'a')));
  std::string multi;
  // Each "é" is two bytes, so this text has 4000 bytes but only 2000 characters and must still
  // parse.
  for (int k = 0; k < 2000; ++k) multi += "é";
  EXPECT_TRUE(parse_template(multi));
  EXPECT_EQ(run(std::string(2001, 'a')), "[the template is longer than 2000 characters]");

  const TemplateValues big = {{"v", std::string(5000, 'x')}, {"w", "é"}};
  const std::string out = run("{v}{w}", big);
  // The first value alone passes the cap and is cut to 4000, so "{w}" never appears.
  EXPECT_EQ(out, std::string(4000, 'x'));
  // The part that passed the cap is cut; later parts are not rendered.
  const TemplateValues edge = {{"a", std::string(3999, 'a')}, {"w", "é"}};
  // 3999 characters and the first "é" make exactly 4000, which is not over the cap. The second
  // makes 4001 and is cut off whole, though the kept text is 4001 bytes long.
  EXPECT_EQ(run("{a}{w}{w}{w}", edge), std::string(3999, 'a') + "é");
}

TEST(Template, SpansHighlightValues) {
  const TemplateValues values = {{"name", "Ann"}, {"amount", "$5"}, {"empty", ""}};
  using S = std::vector<TextSpan>;
  EXPECT_EQ(render_text_spans(values, "{name} gave {amount}!"),
            (S{{"Ann", true}, {" gave ", false}, {"$5", true}, {"!", false}}));
  // Two highlighted neighbours become one run even though they come from different placeholders.
  EXPECT_EQ(render_text_spans(values, "{name}{amount}"), (S{{"Ann$5", true}}));
  // Empty and missing values leave no run behind, so the plain texts around them join.
  EXPECT_EQ(render_text_spans(values, "a{empty}{missing}b"), (S{{"ab", false}}));
  EXPECT_EQ(render_text_spans(values, "{other} x"), (S{{" x", false}}));
  // A text that doesn't parse comes back as a single plain run.
  EXPECT_EQ(render_text_spans(values, "{broken"), (S{{"{broken", false}}));
  EXPECT_TRUE(render_text_spans(values, "").empty());

  const TemplateValues big = {{"name", std::string(3998, 'n')}};
  // After 3998 characters there is room for two more, so "abc" becomes "ab" and the last
  // placeholder is not reached.
  EXPECT_EQ(render_text_spans(big, "{name}abc{name}"), (S{{std::string(3998, 'n'), true}, {"ab", false}}));
}

TEST(Template, OneCallRenderersUpgradeOldWordings) {
  // The table has "months_text" but no "months", so "3 months" can only appear if the wording was
  // upgraded before parsing.
  const TemplateValues values = {{"months_text", "3 months"}, {"count_text", "5 subs"}, {"viewers", "9"}};
  EXPECT_EQ(upgrade_legacy_template("{months} months, {months} months and {count} subs"),
            "{months_text}, {months_text} and {count_text}");
  // Without the space this is not the old wording and stays unchanged.
  EXPECT_EQ(upgrade_legacy_template("{viewers}viewers"), "{viewers}viewers");
  EXPECT_EQ(render_text(values, "for {months} months!"), "for 3 months!");
  EXPECT_EQ(render_text(values, "{broken"), "{broken");
  // Here too "{viewers}" is kept, and its value comes from the plain "viewers" entry.
  EXPECT_EQ(render_text(values, "{viewers} watching"), "9 watching");
}

}  // namespace
}  // namespace corvalith::core
