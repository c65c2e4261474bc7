/*
 * Pins down the exact answer for markup that passes and markup that is refused. Most tests are
 * tables of markup and expected verdict, where the helper turns any refusal into one prefixed
 * string so that its kind and wording are compared together. Because the scan stops at its first
 * refusal, the expected text also fixes the order of the checks. The last tests call the
 * rule-error wrapper and the style-end search directly.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/alerts/rules/alert_markup.hpp"

namespace corvalith::core {
namespace {

// The refusal as one comparable text: "html: ...", "token: ...", "css: ...".
std::string verdict(std::string_view html, const TokenSet& custom = {}) {
  // The label is fixed because CSS refusals repeat it, and the expected texts below contain "Big
  // tip".
  const auto r = scan_custom_alert_html("Big tip", html, custom);
  if (!r) return "ok";
  if (const auto* p = std::get_if<MarkupProblem>(&*r)) return "html: " + p->message;
  if (const auto* t = std::get_if<MarkupUnknownToken>(&*r)) return "token: " + t->name;
  return "css: " + std::get<MarkupCssProblem>(*r).message;
}

// Holds views only, so any string built at run time must be a local that outlives the table.
struct Case {
  std::string_view html;
  std::string_view want;
};

// EXPECT_EQ carries on after a failure, so one run reports every wrong row, each with its markup.
void run(std::span<const Case> cases, const TokenSet& custom = {}) {
  for (const auto& c : cases) EXPECT_EQ(verdict(c.html, custom), c.want) << c.html;
}

// The two split tokens show that a comment does not break the text: "{na" and "me}" join to a
// known name, while "{fo" and "o}" join to the unknown "foo".
TEST(AlertMarkup, TextAndTokens) {
  const Case kCases[] = {
      {"", "ok"},
      {"<b>{name}</b> gave {amount|upper}", "ok"},
      {"<b>{Name}</b>", "token: Name"},
      {"{{name}}", "ok"},
      {"{first name} {first-name}", "ok"},
      {"3 < 4 and a <3 b", "ok"},
      {"{na<!-- x -->me}", "ok"},
      {"{fo<!-- x -->o}", "token: foo"},
      {"<i>{foo}</i>", "token: foo"},
      {"tail {bar}", "token: bar"},
      {"<!DOCTYPE html><div>x</div>", "ok"},
      {"<?xml version=1?><p>x</p>", "ok"},
      {"<!DOCTYPE html", "html: has markup that never closes"},
      {"<!-- open", "html: has a comment that never closes"},
      {"<!-->", "html: has a comment that never closes"},
  };
  run(kCases);
  // A custom name counts as known, so the scan passes "foo" and stops at "bar".
  EXPECT_EQ(verdict("{foo} {bar}", TokenSet{"foo"}), "token: bar");
}

// Covers names in mixed case, a slash used as a separator and unfinished tags. "onion" is refused
// because the rule is the prefix "on", not a list of events. A quoted ">" leaves the tag open, and
// a closing tag passes with an attribute that an opening tag could not have.
TEST(AlertMarkup, ElementsAndAttributes) {
  const Case kCases[] = {
      {"</SCRIPT>", "html: can't use <script>: custom alerts are HTML and CSS only"},
      {"<svg><foreignObject></foreignObject></svg>",
       "html: can't use <foreignobject>: custom alerts are HTML and CSS only"},
      {"<iframe\tsrc=x>", "html: can't use <iframe>: custom alerts are HTML and CSS only"},
      {"<di{v}>", "html: can't put a {token} in a tag name"},
      {"<div onclick=x>", "html: can't use the \"onclick\" attribute"},
      {"<div onion>", "html: can't use the \"onion\" attribute"},
      {"<div ONCLICK='x'>", "html: can't use the \"onclick\" attribute"},
      {"<div/onclick=x>", "html: can't use the \"onclick\" attribute"},
      {"<a ping=x>", "html: can't use the \"ping\" attribute"},
      {"<div {a}=1>", "html: can't put a {token} where an attribute name goes"},
      {"<div =1>", "html: can't put a {token} where an attribute name goes"},
      {"<div title=\"x>", "html: has an attribute that never closes"},
      {"<div class=x", "html: has a tag that never closes"},
      {"<div class=", "html: has a tag that never closes"},
      {"<div title=\"a > b\">x</div>", "ok"},
      {"<div title=\"{name}\" data-x='{amount}'>x</div>", "ok"},
      {"<div title=\"{nope}\">", "token: nope"},
      {"<div class=\"{name}\">", "html: can only put a {token} in text or in alt, title, aria-label and data-* (not \"class\")"},
      {"</div onclick=x>", "ok"},  // closing tags: syntax only
      {"</div class=\"x>", "html: has an attribute that never closes"},
  };
  run(kCases);
}

TEST(AlertMarkup, Addresses) {
  // Taken from the real list, so these rows keep working when its entries change.
  const std::string host = std::string(default_picture_hosts()[0]);
  const std::string srcset = fmt::format("<img srcset=\"https://{}/a.png 2x\">", host);
  const std::string ok_path = fmt::format("<img src=\"https://{}/a/b.png?size=2&amp;x=1\">", host);
  const std::string port = fmt::format("<img src=https://{}:443/a.png>", host);
  const std::string userinfo = fmt::format("<img src=https://me@{}/a.png>", host);
  // Shared by the rows below: a missing, empty or blank value gets the same text as a forbidden
  // scheme, host or picture type.
  const std::string refused_src = "html: \"src\" can only be a #anchor, a data:image/ picture or an allowed picture host";
  const Case kCases[] = {
      {"<a href=#top>x</a>", "ok"},
      {"<img src>", refused_src},
      {"<img src=\"\">", refused_src},
      {"<img src=\"  \">", refused_src},
      {"<img src=\"JavaScript:x\">", refused_src},
      {"<img src=\"http://example.com/a.png\">", refused_src},
      {"<img src=\"data:image/png;base64,AAAA\">", "ok"},
      {"<img src=\"DATA:IMAGE/WEBP;base64,AAAA\">", "ok"},
      {"<img src=\"data:image/svg+xml;utf8,<svg/>\">", refused_src},
      {"<img src=\"data:image/png,AAAA\">", refused_src},
      {"<img src=\"#a\\b\">", refused_src},
      {ok_path, "ok"},
      {port, refused_src},
      {userinfo, refused_src},
      {srcset, "html: \"srcset\" can only be a #anchor, a data:image/ picture or an allowed picture host"},
      {"<img src=\"{name}\">", "html: can't put a {token} in \"src\""},
  };
  run(kCases);
}

// The row without a closing tag passes because its style text simply runs to the end. The last row
// shows that the closing name may be upper case and followed by a space, and that text after it is
// scanned again.
TEST(AlertMarkup, Styles) {
  const Case kCases[] = {
      {"<p style=\"color:red\">x</p>", "ok"},
      {"<p style=\"background:url(https://x/y.png)\">",
       "css: variation 'Big tip' style attribute: url() can only use data:image/\u2026 pictures; files from the "
       "internet aren't allowed."},
      {"<p style=\"color:{name}\">", "html: can't put a {token} in a style attribute"},
      {"<style>.a{color:red}</style>", "ok"},
      {"<style>a{}<b</style>", "html: can't put a < inside <style>"},
      {"<style>a{color:red}", "ok"},
      {"<style>@import 'x.css';</style>", "css: variation 'Big tip' <style>: @import isn't allowed; paste the CSS itself."},
      {"<STYLE>a{}</STYLE ><b>{name}</b>", "ok"},
  };
  run(kCases);
}

// Markup a browser reads differently from a naive scan: each would let
// script or an outside file through if the check read it the naive way.
TEST(AlertMarkup, BrowserReadingsThatWouldSlipThrough) {
  // In the first two rows the comment is already over at "--!>", so the element after it is
  // scanned as live markup and gives the refusal.
  const Case kCases[] = {
      // A comment also ends at "--!>".
      {"<!-- --!><script>alert(1)</script> -->", "html: can't use <script>: custom alerts are HTML and CSS only"},
      {"<!-- x --!><img src=https://evil.example/a.png> -->",
       "html: \"src\" can only be a #anchor, a data:image/ picture or an allowed picture host"},
      // "<!-->" and "<!--->" close at once in a browser.
      {"<!--><script>alert(1)</script>-->", "html: has a comment that never closes"},
      {"<!---><script>alert(1)</script>-->", "html: has a comment that never closes"},
      // Character references in attribute values are decoded before CSS
      // or the address reader sees them.
      {"<p style=\"background:url&lpar;https://evil.example/a.png)\">",
       "css: variation 'Big tip' style attribute: url() can only use data:image/\u2026 pictures; files from the "
       "internet aren't allowed."},
      {"<p style=\"x:exp&#114;ession(1)\">",
       "css: variation 'Big tip' style attribute: \"expression(\" isn't allowed in custom CSS."},
      {"<p style=\"&#64;import 'https://evil.example/x.css'\">",
       "css: variation 'Big tip' style attribute: @import isn't allowed; paste the CSS itself."},
      {"<div title=\"&#123;nope&#125;\">", "token: nope"},
      // "</stylex>" does not end a style element.
      {"<style>a{}</stylex> @import url(https://evil.example/x.css); b{}</style>",
       "html: can't put a < inside <style>"},
      // Inside <svg>, a style element's references are decoded.
      {"<svg><style>&#64;import 'https://evil.example/x.css';</style></svg>",
       "css: variation 'Big tip' <style>: @import isn't allowed; paste the CSS itself."},
  };
  run(kCases);
  // An allowed host followed by an encoded "@" names another host.
  const std::string at = fmt::format("<img src=\"https://{}&commat;evil.example/a.png\">", default_picture_hosts()[0]);
  // The reference decodes to "@", so the host text becomes the listed name, the "@" and the second
  // name together, which equals no entry.
  EXPECT_EQ(verdict(at), "html: \"src\" can only be a #anchor, a data:image/ picture or an allowed picture host");
}

// HTML separates names and values only at tab, line feed, form feed,
// carriage return and space. After "=", any other space character starts
// an unquoted value for the browser, so a quote there opens nothing and
// what follows is live markup.
TEST(AlertMarkup, OnlyHtmlSpacesSeparate) {
  // The vertical tab is the one ASCII character here; the others take several bytes in UTF-8. All
  // of them must count as part of a value.
  const std::string_view kOtherSpaces[] = {
      "\u00A0", "\u0085", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
      "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000", "\v",
  };
  // The space under test goes between the two halves, right after an "=".
  struct Payload { std::string_view before, after, refusal; };
  const Payload kPayloads[] = {
      {"<img src=\"#\" alt=", "\"x onerror=alert(1) y=\"\">", "html: can't use the \"onerror\" attribute"},
      {"<b title=", "\"x><script>alert(1)</script>\">",
       "html: can't use <script>: custom alerts are HTML and CSS only"},
      {"<b title=", "\"x><iframe srcdoc='&lt;script&gt;alert(1)&lt;/script&gt;'></iframe>\">",
       "html: can't use <iframe>: custom alerts are HTML and CSS only"},
  };
  for (const auto& p : kPayloads) {
    for (std::string_view space : kOtherSpaces) {
      const std::string html = std::string(p.before) + std::string(space) + std::string(p.after);
      // The value starts at the odd space and takes the quote with it. In the first payload it
      // therefore ends at the plain space after "x", and onerror is read as an attribute.
      EXPECT_EQ(verdict(html), p.refusal) << html;
    }
    // With HTML's own spaces the quote does open the value, as in a browser.
    for (std::string_view space : {"\t", "\n", "\f", "\r", " "}) {
      const std::string html = std::string(p.before) + std::string(space) + std::string(p.after);
      // Here the quote opens the value, so the same text runs on to the next quote and nothing in
      // it is read as markup.
      EXPECT_EQ(verdict(html), "ok") << html;
    }
  }
}

// In the first two rows the skipped part ends at the ">" inside the quotes, so the tag after it is
// live. "a </" at the very end passes as text, while the same with more behind it is an unclosed
// comment.
TEST(AlertMarkup, MarkupOnlyABrowserSeesAsComment) {
  const Case kCases[] = {
      // "</" before anything but a letter is a comment up to the next ">".
      {"</ <img alt=\"><img src=#x onerror=alert(1)>\">", "html: can't use the \"onerror\" attribute"},
      {"</1 <b title=\"><script>alert(1)</script>\">", "html: can't use <script>: custom alerts are HTML and CSS only"},
      {"</><b>{name}</b>", "ok"},
      {"a </ b", "html: has markup that never closes"},
      {"a </", "ok"},
      // Inside <svg> a CDATA section ends at "]]>", elsewhere at the first ">".
      {"<svg><![CDATA[ > <b title=\"]]><script>alert(1)</script>\">", "html: can't put a > inside <![CDATA[ ]]>"},
      {"<svg><![CDATA[ x < y ]]></svg>", "ok"},
      {"<svg><![CDATA[ x", "html: has markup that never closes"},
  };
  run(kCases);
}

// An address passes bare, quoted or padded with spaces. The refused rows hide url( behind a CSS
// escape, a comment or a character reference, put a bad address after a good one, or start it with
// "//". The image-set row holds no url( at all, so its refusal comes from the search for forbidden
// words.
TEST(AlertMarkup, SvgUrlAttributes) {
  const std::string host = std::string(default_picture_hosts()[0]);
  const std::string allowed = fmt::format("<rect fill=\"url(https://{}/a.png)\"/>", host);
  const auto refusal = [](std::string_view name) {
    return fmt::format(
        "html: \"{}\" can only use url() with a #anchor, a data:image/ picture or an allowed picture host", name);
  };
  // Owns its strings, because the refusal helper returns temporaries that the views in Case would
  // outlive.
  struct OwnCase { std::string html, want; };
  const OwnCase kCases[] = {
      {"<svg><rect fill=\"url(#grad)\" stroke=\"url('#g2') red\" filter=\"url( #blur )\"/></svg>", "ok"},
      {"<rect fill=\"red\" mask=\"none\"/>", "ok"},
      {allowed, "ok"},
      {"<rect fill=\"url(https://evil.example/p.svg#x)\"/>", refusal("fill")},
      {"<rect FILTER=\"url(//evil.example/f.svg#f)\"/>", refusal("filter")},
      {"<rect cursor=\"url(https://evil.example/c.png), auto\"/>", refusal("cursor")},
      {"<rect clip-path=\"url(#a) url(https://evil.example/c.svg#c)\"/>", refusal("clip-path")},
      {"<rect mask=\"u\\72l(https://evil.example/m.svg#m)\"/>", refusal("mask")},
      {"<path marker-end=\"/**/url(https://evil.example/m.svg#m)\"/>", refusal("marker-end")},
      {"<path marker-start=\"url&lpar;https://evil.example/m.svg#m)\"/>", refusal("marker-start")},
      {"<rect cursor=\"image-set('https://evil.example/c.png' 1x)\"/>", refusal("cursor")},
  };
  for (const auto& c : kCases) EXPECT_EQ(verdict(c.html), c.want) << c.html;
}

// Takes each of the three kinds of refusal through the wrapper, plus markup that passes.
TEST(AlertMarkup, RefusalTextsAsRuleErrors) {
  const auto text = [](std::string_view html) {
    auto e = check_custom_alert_html("Big tip", html, {});
    return e ? rule_validation_error_fmt(*e) : std::string("ok");
  };
  EXPECT_EQ(text("<b>{foo}</b>"), "variation 'Big tip': unknown token '{foo}'");
  EXPECT_EQ(text("<script>"), "variation 'Big tip': custom HTML can't use <script>: custom alerts are HTML and CSS only");
  // The CSS text stands alone: it names the variation itself and gets no "custom HTML" in front.
  EXPECT_EQ(text("<p style=\"behavior:x\">"),
            "variation 'Big tip' style attribute: \"behavior:\" isn't allowed in custom CSS.");
  EXPECT_EQ(text("<b>{name}</b>"), "ok");
}

TEST(AlertMarkup, HostileInputGetsAnAnswer) {
  // Each "<" is followed by another or by nothing, so none opens a tag and all of them become
  // text.
  const std::string deep = std::string(20'000, '<');
  EXPECT_EQ(verdict(deep), "ok");
  // The number of braces is even, so they pair off as escapes and "name}" is left as plain text.
  // An odd number would leave one brace to open a token.
  EXPECT_EQ(verdict(std::string(5'000, '{') + "name}"), "ok");
  // The value opens with a double quote and only single quotes follow, so the search for its end
  // fails.
  EXPECT_EQ(verdict("<a " + std::string(10'000, 'b') + "=\"" + std::string(10'000, '\'')), "html: has an attribute that never closes");
  // Invalid UTF-8 appears both in the text and inside the tag name, and neither stops the scan.
  EXPECT_EQ(verdict("\xff\xfe<b\xc0>x</b>"), "ok");
  // The length is given because the zero byte would otherwise cut the string short; here it is
  // part of the tag name.
  EXPECT_EQ(verdict(std::string("<b\0>", 4)), "ok");
}

// All calls share one position. The first ending follows 7 characters of tag and 3 of CSS, so it
// is at 10 and the search resumes at 17. The second is at 26, and the third call finds nothing.
TEST(AlertMarkup, StyleEnds) {
  std::size_t pos = 0;
  std::string_view css = "<style>a{}</style><style>b</style>";
  EXPECT_EQ(find_style_end(css, pos), 10u);
  EXPECT_EQ(find_style_end(css, pos), 26u);
  EXPECT_FALSE(find_style_end(css, pos));
}

}  // namespace
}  // namespace corvalith::core
