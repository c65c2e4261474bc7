#include <gtest/gtest.h>

#include "base/testing/problem_text.hpp"
#include "core/look/custom_css.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

constexpr std::string_view kUrlRefusal =
    "css: url() can only use data:image/\u2026 pictures; files from the internet aren't allowed.";

TEST(CustomCss, AcceptsAndRefuses) {
  struct Case { std::string_view css; std::string_view want; };  // empty: accepted
  const Case kCases[] = {
      {"", ""},
      {".a{color:red}", ""},
      {"@IMPORT url(x.css);", "css: @import isn't allowed; paste the CSS itself."},
      {"@im\\70 ort 'x.css';", "css: @import isn't allowed; paste the CSS itself."},
      {"a{x:exp/**/ression(1)}", "css: \"expression(\" isn't allowed in custom CSS."},
      {"a{x:\\65 xpression(1)}", "css: \"expression(\" isn't allowed in custom CSS."},
      {"a{x:expression (1)}", ""},
      {"a{b:url(java\\script:x)}", "css: \"javascript:\" isn't allowed in custom CSS."},
      {"a{-MOZ-BINDING:x}", "css: \"-moz-binding\" isn't allowed in custom CSS."},
      {"a{behavior:url(x.htc)}", "css: \"behavior:\" isn't allowed in custom CSS."},
      {"a{b:-webkit-image-set(x 1x)}", "css: \"image-set(\" isn't allowed in custom CSS."},
      {"@font-face{src(x)}", "css: \"src(\" isn't allowed in custom CSS."},
      {"img[srcset]{color:red}", ""},
      {"a{content:'/*'} b{background:url(https://x/y.png)} c{content:'*/'}", kUrlRefusal},
      {"a{background:url(data:image/png;base64,AAAA)}", ""},
      {"a{background:url('DATA:image/svg+xml,<svg/>')}", ""},
      {"a{background:url(\"\"data:image/gif;base64,R0)}", ""},
      {"a{background:url( data:image/png,AAAA)}", kUrlRefusal},
      {"a{background:url(https://x/y.png)}", kUrlRefusal},
      {"a{background:URL(https://x/y.png)}", kUrlRefusal},
      {"a{background:u\\72l(https://x/y.png)}", kUrlRefusal},
      // A url( inside an accepted data address is examined too.
      {"a{b:url(data:image/png;url(https://x))}", kUrlRefusal},
  };
  for (const auto& c : kCases) {
    const auto got = check_custom_css("css", c.css);
    if (c.want.empty()) {
      EXPECT_EQ(got, std::nullopt) << c.css;
    } else {
      EXPECT_EQ(problem_text(got), std::optional<std::string>(c.want)) << c.css;
    }
  }
}

// Where our comment removal could read the text differently from a
// browser, live CSS must not disappear with the "comment".
TEST(CustomCss, CommentRemovalCannotHideLiveCss) {
  const std::string_view kBypasses[] = {
      // Inside an unquoted url() "/*" is not a comment for the browser.
      "a{background:url(data:image/png;base64,/*) } b{background:url(https://evil.example/x.png)} c{x:url(*/)}",
      // A browser ends a string at CR or FF (read as a line feed), so the
      // next quote opens a new string there.
      "x{a:'1\r' /* ' } y{background:url(https://evil.example/a.png)} /* ' */",
      "x{a:'1\f' /* ' } y{background:url(https://evil.example/a.png)} /* ' */",
      // A backslash before CR LF continues the string for the browser.
      "x{a:'1\\\r\n/*'} y{background:url(https://evil.example/a.png)} /*'*/",
      "x{a:\"1\\\r\n/*\"} @import 'https://evil.example/x.css'; /*\"*/",
  };
  for (std::string_view css : kBypasses) EXPECT_NE(check_custom_css("css", css), std::nullopt) << css;
}

// Comments are found as a browser finds them: what stands only inside a
// real one is inert and never refused, while a "/*" that a browser reads as
// part of a string, an unquoted url() or an escape opens nothing,
// so the CSS after it is still searched.
TEST(CustomCss, OnlyRealCommentsAreLeftOut) {
  struct Case { std::string_view css; std::string_view want; };  // empty: accepted
  const Case kCases[] = {
      {"/* @import url(theme.css); */ a{color:red}", ""},
      {"a{color:red} /* background:url(https://x/y.png) */", ""},
      {"a{color:red /* behavior: x */}", ""},
      {"a{color:red} /* an unclosed note with url(https://x/y.png)", ""},
      {"a{background:url(data:image/png;base64,AAAA) /* url(https://x) */}", ""},
      {"a{content:\"/*\"} @import 'x.css'; b{content:\"*/\"}", "css: @import isn't allowed; paste the CSS itself."},
      {"a{background:url(/*) } b{background:url(https://x/y.png)} /*)}", kUrlRefusal},
      {"a{x:URL(/*)} @import 'x.css'; /**/", "css: @import isn't allowed; paste the CSS itself."},
      {"a{x:u\\72l(/*)} @import 'x.css'; /**/", "css: @import isn't allowed; paste the CSS itself."},
      // A bad url() runs to its ")" too, escapes included.
      {"a{x:url(x'\\)/*)} @import 'x.css'; /**/", "css: @import isn't allowed; paste the CSS itself."},
      // An escaped slash or quote opens neither a comment nor a string.
      {"a\\/*{} @import 'x.css'; /**/", "css: @import isn't allowed; paste the CSS itself."},
      {"a\\' x ' /* ' ; b{background:url(https://x/y.png)} /* */", kUrlRefusal},
      {"#a/*{} @import 'x.css'; */", ""},
      {"a{width:calc(/* ) @import 'x.css'; */1px)}", ""},
  };
  for (const auto& c : kCases) {
    const auto got = check_custom_css("css", c.css);
    if (c.want.empty()) {
      EXPECT_EQ(got, std::nullopt) << c.css;
    } else {
      EXPECT_EQ(problem_text(got), std::optional<std::string>(c.want)) << c.css;
    }
  }
}

TEST(CustomCss, LengthIsCountedInCharacters) {
  EXPECT_EQ(check_custom_css("css", std::string(20'000, 'a')), std::nullopt);
  std::string four_byte;
  for (int i = 0; i < 20'000; ++i) four_byte += "\U0001F600";
  EXPECT_EQ(check_custom_css("css", four_byte), std::nullopt);
  // Refused before anything else is looked at.
  EXPECT_EQ(problem_text(check_custom_css("config.css", "@import x;" + std::string(19'991, 'a'))),
            std::optional<std::string>("config.css: custom CSS can be up to 20000 characters."));
}

TEST(CustomCss, Normalisation) {
  struct Case { std::string_view in; std::string_view want; };
  const Case kCases[] = {
      {"a/**/b", "ab"},
      {"a/*/b", "a"},
      {"a/*x", "a"},
      {"'/*'x", "'/*'x"},
      {"url(/*)x", "url(/*)x"},
      {"\\'/*x*/'", "''"},
      {"\\41 b", "Ab"},
      {"\\000041b", "Ab"},
      {"\\d800x", "\xEF\xBF\xBDx"},
      {"\\110000x", "\xEF\xBF\xBDx"},
      {"a\\\nb", "ab"},
      {"a\\", "a"},
      {"\\(", "("},
      {"a\r\nb\fc", "a\nb\nc"},
  };
  for (const auto& c : kCases) EXPECT_EQ(normalise_css(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace corvalith::core
