/*
 * Walks alert markup once from left to right and returns the first refusal it meets, or nothing
 * when the markup passes. Text collects in a buffer whose tokens are checked when a tag starts and
 * again at the end, while comments leave the buffer open. Tags are read whole before their
 * attributes are judged, with character references decoded first, and style text goes on to the
 * CSS check. One shared cursor ties the steps together: each step must leave it just past what it
 * consumed. The last wrapper turns a refusal into a rule error.
 */
#include "core/alerts/rules/alert_markup.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/html_refs.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/look/custom_css.hpp"

namespace corvalith::core {

namespace {

// Looked up with exact case, so "{Name}" is unknown although "{name}" is built in.
constexpr std::array<std::string_view, 18> kBuiltinTokens = {
    "name",   "user",   "tier",    "unit",    "cost",     "count",    "value",      "amount",      "months",
    "gifter", "reward", "message", "viewers", "platform", "currency", "count_text", "months_text", "viewers_text"};

// Compared with a tag name cut from the lowered markup, so entries must be lower case, as
// "foreignobject" is. Some of them, such as title, textarea, xmp and plaintext, make a browser
// read what follows as plain text, a mode the scanner does not model.
constexpr std::array<std::string_view, 33> kRefusedElements = {
    "script",   "meta",     "base",     "form",          "iframe",           "frame",    "frameset",
    "object",   "embed",    "link",     "applet",        "noscript",         "noembed",  "noframes",
    "xmp",      "plaintext", "textarea", "title",        "template",         "math",     "foreignobject",
    "use",      "animate",  "set",      "animatemotion", "animatetransform", "input",    "button",
    "select",   "audio",    "video",    "source",        "track"};

// Event handlers are not listed here, because check_attribute refuses every name that starts with
// "on".
constexpr std::array<std::string_view, 5> kRefusedAttributes = {"ping", "srcdoc", "action", "formaction", "http-equiv"};

// The whole value of each of these is judged as a single address, so a srcset with a "2x"
// descriptor fails on its inner space.
constexpr std::array<std::string_view, 11> kAddressAttributes = {"src",    "href",     "data",     "cite",
                                                                 "icon",   "poster",   "srcset",   "longdesc",
                                                                 "manifest", "xlink:href", "background"};

// SVG presentation attributes whose value may be a url(): each one must
// name a part of the same document or an allowed picture.
constexpr std::array<std::string_view, 10> kUrlAttributes = {"fill",       "stroke",     "filter",     "cursor",
                                                            "clip-path",  "mask",       "marker",     "marker-start",
                                                            "marker-mid", "marker-end"};

// Names starting with "data-" may hold tokens too; check_attribute accepts them by prefix.
constexpr std::array<std::string_view, 5> kTokenAttributes = {"alt", "title", "aria-label", "aria-valuetext",
                                                              "aria-description"};

// Matched right after "data:image/" and only when a ";" follows, so "svg+xml" has no match.
constexpr std::array<std::string_view, 5> kPictureTypes = {"png", "jpeg", "gif", "webp", "avif"};

// Compared with an already lowered host, so entries must be lower case and carry no scheme, port
// or path.
constexpr std::array<std::string_view, 6> kPictureHosts = {"yt3.ggpht.com",       "files.kick.com",
                                                           "cdn.corvalith.com",   "fonts.gstatic.com",
                                                           "cdn.discordapp.com",  "static-cdn.jtvnw.net"};

template <std::size_t N>
bool in(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool is_token_char(char c) { return base::is_ascii_alnum(c) || c == '_' || c == ':'; }

// The only white space of HTML's tokeniser. Any other space character (a
// no-break space, U+2028, a vertical tab...) is part of a name or a value
// for the browser, and so it must be for us.
bool is_html_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The address of each url() in a CSS search text, as a browser cuts it:
// quoted, or up to white space or ")".
std::vector<std::string_view> css_url_addresses(std::string_view t) {
  // The results are views into the given text, so it must outlive them. It has to be lowered
  // already, since only "url(" in lower case is found.
  std::vector<std::string_view> out;
  for (std::size_t at = t.find("url("); at != std::string_view::npos; at = t.find("url(", at + 4)) {
    std::size_t from = at + 4;
    while (from < t.size() && is_html_space(t[from])) ++from;
    std::size_t to = 0;
    // The closing quote is sought before the start moves past the opening one. For url('#g2') the
    // quote is at 4 and its partner at 8, so the address is the three characters from 5.
    if (from < t.size() && (t[from] == '"' || t[from] == '\'')) {
      to = t.find(t[from], from + 1);
      ++from;
    } else {
      to = t.find_first_of(")\t\n\f\r ", from);
    }
    // Without an end the address runs to the end of the text, so an unfinished url() is still
    // judged.
    out.push_back(t.substr(from, (to == std::string_view::npos ? t.size() : to) - from));
  }
  return out;
}

// Keeps views and references to its arguments, so these must outlive the scan. The cursor and
// buffer are never reset, so an object serves a single run.
class Scanner {
 public:
  Scanner(std::string_view label, std::string_view html, const TokenSet& custom,
          std::span<const std::string_view> hosts)
      : label_(label), s_(html), lower_(base::ascii_lower(html)), custom_(custom), hosts_(hosts) {}

  std::optional<MarkupRefusal> run() {
    while (p_ < s_.size()) {
      if (s_[p_] != '<') {
        take_char_into_buffer();
        continue;
      }
      // Nine characters are enough for the longest opener tested below, the CDATA one. The comment
      // and CDATA tests must come before the general "<!" test, which would otherwise take both
      // and stop at the first ">".
      const std::string_view look = std::string_view(lower_).substr(p_, 9);
      if (look.starts_with("<!--")) {
        if (auto r = skip_comment()) return r;
      } else if (look.starts_with("<![cdata[")) {
        if (auto r = skip_cdata()) return r;
      } else if (look.starts_with("<!") || look.starts_with("<?")) {
        if (auto r = skip_to_close(p_ + 2)) return r;
      } else if (starts_tag()) {
        if (auto r = read_tag()) return r;
      } else if (look.starts_with("</") && p_ + 2 < s_.size()) {
        // A browser drops "</>" and reads "</" before anything but a letter
        // as a comment up to the next ">", hiding what a tag there holds.
        if (auto r = skip_to_close(p_ + 2)) return r;
      } else {
        // A "<" that opens nothing is text, as in "3 < 4". Moving one byte lets a second "<" right
        // after it be judged afresh.
        buffer_.push_back('<');
        ++p_;
      }
    }
    // Text after the last tag has not been checked yet, so "tail {bar}" is caught here.
    return flush();
  }

 private:
  static MarkupRefusal problem(std::string message) { return MarkupProblem{std::move(message)}; }

  // Copies the source bytes of the step, not the decoded character, so malformed input stays as
  // written. The loop in run advances by step.size, which therefore must not be zero.
  void take_char_into_buffer() {
    const base::Utf8Step step = base::decode_utf8(s_, p_);
    buffer_.append(s_.substr(p_, step.size));
    p_ += step.size;
  }

  // A browser ends a comment at "-->" and also at "--!>", and closes "<!-->"
  // and "<!--->" on the spot; those two are refused rather than guessed at.
  std::optional<MarkupRefusal> skip_comment() {
    const std::string_view rest = s_.substr(p_ + 4);
    if (rest.starts_with(">") || rest.starts_with("->")) return problem("has a comment that never closes");
    // One pass for the first of the two ends, so that many comments stay linear.
    for (std::size_t at = rest.find("--"); at != std::string_view::npos; at = rest.find("--", at + 1)) {
      // The search moves on by one byte, not two, because dashes overlap: in "--->" the ending
      // starts at the second dash.
      const std::string_view after = rest.substr(at + 2);
      if (after.starts_with(">")) {
        // Four for the opener and three for the ending. With " x " as the comment's text, the
        // ending is found at 3 and the cursor moves 10.
        p_ += 4 + at + 3;
        return std::nullopt;
      }
      if (after.starts_with("!>")) {
        p_ += 4 + at + 4;
        return std::nullopt;
      }
    }
    return problem("has a comment that never closes");
  }

  std::optional<MarkupRefusal> skip_to_close(std::size_t from) {
    // Starting after the opener lets "</>" end at its own ">". The buffer is not flushed, so text
    // on both sides of the skipped part joins up.
    const std::size_t close = s_.find('>', from);
    if (close == std::string_view::npos) return problem("has markup that never closes");
    p_ = close + 1;
    return std::nullopt;
  }

  // Inside <svg> a browser ends "<![CDATA[" at "]]>", elsewhere at the first
  // ">": the two must be the same place, or markup could hide in between.
  std::optional<MarkupRefusal> skip_cdata() {
    const std::size_t close = s_.find('>', p_ + 9);
    if (close == std::string_view::npos) return problem("has markup that never closes");
    const std::size_t end = s_.find("]]>", p_ + 9);
    // The ">" of the ending sits two bytes after its start. With a single "a" inside, the ending
    // starts at 10 and the first ">" is at 12, so they agree; an earlier ">" breaks the match. A
    // "<" inside is allowed.
    if (end == std::string_view::npos || end + 2 != close) return problem("can't put a > inside <![CDATA[ ]]>");
    p_ = close + 1;
    return std::nullopt;
  }

  // The letter must follow directly, so "<3" and "< b" stay text.
  bool starts_tag() const {
    if (p_ + 1 >= s_.size()) return false;
    if (base::is_ascii_letter(s_[p_ + 1])) return true;
    return s_[p_ + 1] == '/' && p_ + 2 < s_.size() && base::is_ascii_letter(s_[p_ + 2]);
  }

  bool white_at(std::size_t at) const { return at < s_.size() && is_html_space(s_[at]); }

  void skip_white() {
    while (white_at(p_)) ++p_;
  }

  // Runs up to white space or one of `stops`; the run's end. Bytes, not
  // characters: every stop is ASCII, and a browser's decoder never joins
  // an ASCII byte into the character before it.
  std::size_t run_to(std::size_t from, std::string_view stops) const {
    std::size_t at = from;
    while (at < s_.size() && stops.find(s_[at]) == std::string_view::npos && !white_at(at)) ++at;
    return at;
  }

  // Tokens are looked for in the joined text, so a comment in the middle of "{foo}" can't hide it.
  // A tag does split a token, since read_tag flushes first.
  std::optional<MarkupRefusal> flush() {
    for (const std::string& name : find_text_tokens(buffer_)) {
      if (!is_known_alert_token(name, custom_)) return MarkupUnknownToken{name};
    }
    buffer_.clear();
    return std::nullopt;
  }

  // The name is lower case. A missing value and an empty one look the same, so a bare src is
  // refused like an empty address.
  struct Attribute {
    std::string name;
    std::string value;  // as written
  };

  // Flushing first means an unknown token in the text before a tag is reported ahead of anything
  // wrong with the tag.
  std::optional<MarkupRefusal> read_tag() {
    if (auto r = flush()) return r;
    const bool closing = s_[p_ + 1] == '/';
    const std::size_t name_start = p_ + (closing ? 2 : 1);
    const std::size_t name_end = run_to(name_start, "/>");
    const std::string name = lower_.substr(name_start, name_end - name_start);
    if (name.find('{') != std::string::npos) return problem("can't put a {token} in a tag name");
    // Tested before the closing-tag exit below, so a closing tag of a refused element is refused
    // as well.
    if (in(kRefusedElements, name)) return problem(fmt::format("can't use <{}>: custom alerts are HTML and CSS only", name));

    // Attributes are gathered first and judged once the tag has closed, so an unfinished tag is
    // reported as such even if it holds a forbidden attribute.
    std::vector<Attribute> attributes;
    p_ = name_end;
    for (;;) {
      while (p_ < s_.size() && (s_[p_] == '/' || white_at(p_))) ++p_;
      if (p_ >= s_.size()) return problem("has a tag that never closes");
      if (s_[p_] == '>') break;
      const std::size_t attr_end = run_to(p_, "/=>");
      Attribute a{lower_.substr(p_, attr_end - p_), {}};
      // The name can be empty only when "=" comes first, since slashes, white space and ">" were
      // handled above.
      if (a.name.empty() || a.name.find('{') != std::string::npos) {
        return problem("can't put a {token} where an attribute name goes");
      }
      p_ = attr_end;
      skip_white();
      if (p_ < s_.size() && s_[p_] == '=') {
        ++p_;
        skip_white();
        if (p_ < s_.size() && (s_[p_] == '"' || s_[p_] == '\'')) {
          // Only the same quote ends the value, so a ">" inside quotes does not close the tag.
          const std::size_t close = s_.find(s_[p_], p_ + 1);
          if (close == std::string_view::npos) return problem("has an attribute that never closes");
          a.value = std::string(s_.substr(p_ + 1, close - p_ - 1));
          p_ = close + 1;
        } else {
          // A "/" does not stop an unquoted value, so an address keeps its path.
          const std::size_t end = run_to(p_, ">");
          a.value = std::string(s_.substr(p_, end - p_));
          p_ = end;
        }
      }
      attributes.push_back(std::move(a));
    }
    ++p_;  // past ">"
    // Browsers ignore attributes on closing tags. They are still parsed above, because a quoted
    // ">" decides where the tag ends.
    if (closing) return std::nullopt;

    for (const Attribute& a : attributes) {
      if (auto r = check_attribute(a)) return r;
    }
    // Must run with the cursor just past the opening tag, because the element's text begins there.
    if (name == "style") return read_style_content();
    return std::nullopt;
  }

  std::optional<MarkupRefusal> check_attribute(const Attribute& a) {
    if ((a.name.size() >= 2 && a.name.starts_with("on")) || in(kRefusedAttributes, a.name)) {
      return problem(fmt::format("can't use the \"{}\" attribute", a.name));
    }
    // The browser decodes character references before anything reads the
    // value, so "url&lpar;" is "url(" to the style sheet.
    const std::string value = base::decode_char_refs(a.value, base::RefContext::Attribute);
    // Searched in the decoded value, so a brace written as a character reference still counts.
    const std::vector<std::string> tokens = find_text_tokens(value);
    if (a.name == "style") {
      if (!tokens.empty()) return problem("can't put a {token} in a style attribute");
      // The wrapper turns the bare declarations into a complete rule: "color:red" is checked as
      // "x{color:red}".
      if (auto css = check_custom_css(fmt::format("variation '{}' style attribute", label_), "x{" + value + "}")) {
        return MarkupCssProblem{to_text(*css)};
      }
      return std::nullopt;
    }
    // Passing this does not end the check: the token rules below still apply, and they refuse a
    // token in "fill".
    if (in(kUrlAttributes, a.name)) {
      if (auto r = check_url_attribute(a.name, value)) return r;
    }
    if (in(kAddressAttributes, a.name)) {
      if (!tokens.empty()) return problem(fmt::format("can't put a {{token}} in \"{}\"", a.name));
      if (!is_allowed_markup_address(value, hosts_)) {
        return problem(fmt::format("\"{}\" can only be a #anchor, a data:image/ picture or an allowed picture host",
                                   a.name));
      }
      return std::nullopt;
    }
    if (tokens.empty()) return std::nullopt;
    if (!in(kTokenAttributes, a.name) && !a.name.starts_with("data-")) {
      return problem(fmt::format(
          "can only put a {{token}} in text or in alt, title, aria-label and data-* (not \"{}\")", a.name));
    }
    for (const std::string& t : tokens) {
      if (!is_known_alert_token(t, custom_)) return MarkupUnknownToken{t};
    }
    return std::nullopt;
  }

  // The value is read as a CSS value, so it gets the CSS check's reading:
  // comments, escapes and letter case can hide nothing.
  std::optional<MarkupRefusal> check_url_attribute(std::string_view name, std::string_view value) const {
    const std::string t = css_search_text(value);
    // The text must outlive the address views cut from it. The word search covers forms without
    // url(), such as image-set, and one refused address among several refuses the whole value.
    const bool refused = find_forbidden_css_word(t).has_value() ||
                         std::ranges::any_of(css_url_addresses(t), [&](std::string_view address) {
                           return !is_allowed_markup_address(address, hosts_);
                         });
    if (!refused) return std::nullopt;
    return problem(fmt::format(
        "\"{}\" can only use url() with a #anchor, a data:image/ picture or an allowed picture host", name));
  }

  // A browser ends a style element only at "</style" followed by white
  // space, "/" or ">"; "</stylex>" is still style text.
  std::size_t style_end(std::size_t from) const {
    for (std::size_t at = lower_.find("</style", from); at != std::string::npos; at = lower_.find("</style", at + 1)) {
      const std::size_t after = at + 7;
      // With nothing after the name the element has not ended, so all the rest is style text; its
      // "<" then gets it refused.
      if (after >= s_.size()) return s_.size();
      const char c = s_[after];
      if (is_html_space(c) || c == '/' || c == '>') return at;
    }
    // An element that is never closed reaches to the end of the markup, and passes if its CSS
    // does.
    return s_.size();
  }

  std::optional<MarkupRefusal> read_style_content() {
    const std::size_t end = style_end(p_);
    const std::string_view content = s_.substr(p_, end - p_);
    // Comes before the CSS check, so a false ending such as "</stylex" is refused here.
    if (content.find('<') != std::string_view::npos) return problem("can't put a < inside <style>");
    const std::string css_label = fmt::format("variation '{}' <style>", label_);
    if (auto css = check_custom_css(css_label, content)) return MarkupCssProblem{to_text(*css)};
    // Inside <svg> a style element's text has its character references
    // decoded before the style sheet sees it.
    const std::string decoded = base::decode_char_refs(content, base::RefContext::Text);
    if (decoded != content) {
      if (auto css = check_custom_css(css_label, decoded)) return MarkupCssProblem{to_text(*css)};
    }
    // Stops at the closing tag, not after it, so run reads it like any other tag.
    p_ = end;
    return std::nullopt;
  }

  std::string_view label_;
  std::string_view s_;
  std::string lower_;  // the markup with only A-Z lowered, so positions match
  const TokenSet& custom_;
  std::span<const std::string_view> hosts_;
  std::size_t p_ = 0;
  std::string buffer_;  // text since the last flush
};

}  // namespace

bool is_known_alert_token(std::string_view name, const TokenSet& custom) {
  return in(kBuiltinTokens, name) || custom.find(name) != custom.end();
}

std::vector<std::string> find_text_tokens(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    // Skips both braces, so "{{name}}" gives no token: the search resumes at "name" and finds no
    // other opening brace.
    if (open + 1 < text.size() && text[open + 1] == '{') {
      pos = open + 2;
      continue;
    }
    if (open + 1 >= text.size()) break;
    const std::size_t close = text.find('}', open + 1);
    // If no "}" is left for this brace, no later brace can have one, so the search ends.
    if (close == std::string_view::npos) break;
    std::string_view inner = text.substr(open + 1, close - open - 1);
    // Drops the filter: "amount|upper" becomes "amount". Without a "|" the whole text is kept.
    inner = inner.substr(0, inner.find('|'));
    // Braces around anything else, such as "{first name}", are plain text and not an unknown
    // token.
    if (!inner.empty() && std::all_of(inner.begin(), inner.end(), is_token_char)) out.emplace_back(inner);
    pos = close + 1;
  }
  return out;
}

std::span<const std::string_view> default_picture_hosts() noexcept { return kPictureHosts; }

std::optional<MarkupRefusal> scan_custom_alert_html(std::string_view label, std::string_view html,
                                                    const TokenSet& custom,
                                                    std::span<const std::string_view> picture_hosts) {
  return Scanner(label, html, custom, picture_hosts).run();
}

std::optional<RuleError> check_custom_alert_html(std::string_view label, std::string_view html, const TokenSet& custom) {
  auto refusal = scan_custom_alert_html(label, html, custom);
  if (!refusal) return std::nullopt;
  std::string name(label);
  if (auto* p = std::get_if<MarkupProblem>(&*refusal)) return rule_error::CustomHtmlProblem{name, std::move(p->message)};
  if (auto* t = std::get_if<MarkupUnknownToken>(&*refusal)) return rule_error::UnknownToken{name, std::move(t->name)};
  // The variation's name is left out because the CSS message already carries it. A new kind of
  // refusal needs its own branch above, since std::get throws on a mismatch.
  return rule_error::PassedOn{std::move(std::get<MarkupCssProblem>(*refusal).message)};
}

bool is_allowed_markup_address(std::string_view value, std::span<const std::string_view> picture_hosts) {
  // Only the ends are trimmed; white space or a control character inside still refuses the address
  // below.
  const std::string v = base::ascii_lower(base::trim(value));
  if (v.empty()) return false;
  for (char32_t c : base::Utf8Chars(v)) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0x9F) || base::is_white_space(c)) return false;
  }
  // Browsers read a backslash as a slash in https addresses, so the host cut below could differ
  // from theirs.
  if (v.find('\\') != std::string::npos) return false;
  if (v.starts_with('#')) return true;
  // An ampersand is accepted only in https addresses, where it separates query fields, and after
  // "#", which has already returned.
  const bool has_amp = v.find('&') != std::string::npos;
  if (has_amp && !v.starts_with("https://")) return false;
  if (!has_amp && v.size() >= 11 && v.starts_with("data:image/")) {
    const std::string_view type = std::string_view(v).substr(11);
    for (std::string_view t : kPictureTypes) {
      // The ";" must follow the type directly, so "png;base64" passes while "png,AAAA" does not.
      if (type.starts_with(t) && type.size() > t.size() && type[t.size()] == ';') return true;
    }
    return false;
  }
  if (v.starts_with("https://")) {
    const std::string_view rest = std::string_view(v).substr(8);
    // A port or a user name stays part of this text, so "host:443" and "me@host" equal no listed
    // host.
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    return std::find(picture_hosts.begin(), picture_hosts.end(), host) != picture_hosts.end();
  }
  return false;
}

// Matches lower case only and does not look at the character after the name. Once nothing is
// found, the position is set to the end, so further calls return at once.
std::optional<std::size_t> find_style_end(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) return std::nullopt;
  std::size_t at = text.find("</style", pos);
  if (at == std::string_view::npos) {
    pos = text.size();
    return std::nullopt;
  }
  pos = at + 7;
  return at;
}

}  // namespace corvalith::core
