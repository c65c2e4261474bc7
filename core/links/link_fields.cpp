/*
 * Tests typed links for forbidden schemes, reduces them to a canonical address, and words the
 * problems found. check_link_field runs its tests in a fixed order and stops at the first failure:
 * control characters, blank, length, scheme, then whether a canonical form exists. It uses
 * normalize_link only as a test and hands back the trimmed text as typed.
 */
#include "core/links/link_fields.hpp"

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {
namespace {

// The handle is appended directly, so the prefix carries its own "/" or "@": "youtube.com/@" and
// "chan" give "youtube.com/@chan".
struct HandleForm {
  std::string_view kind;
  std::string_view prefix;  // the bare site host and what comes before the handle
};
// Website and custom have no entry, which is why normalize_link leaves their text as it is.
constexpr HandleForm kHandleForms[] = {
    {"twitch", "twitch.tv/"},       {"youtube", "youtube.com/@"}, {"kick", "kick.com/"},
    {"facebook", "facebook.com/"},  {"discord", "discord.gg/"},   {"instagram", "instagram.com/"},
    {"x", "x.com/"},                {"tiktok", "tiktok.com/@"},
};

// Changes the view only on a match, so callers may ignore the result when the prefix is optional.
bool strip_prefix_ci(std::string_view& text, std::string_view prefix) {
  if (text.size() < prefix.size() || !base::eq_ignore_ascii_case(text.substr(0, prefix.size()), prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

void strip_http(std::string_view& text) {
  while (strip_prefix_ci(text, "https://") || strip_prefix_ci(text, "http://")) {
  }
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view text) {
  std::size_t at = text.find("://");
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  std::string_view s = text.substr(0, at);
  if (!base::is_ascii_letter(s[0])) return std::nullopt;
  for (char c : s.substr(1)) {
    if (!base::is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return std::string(s);
}

bool is_unsafe_link(std::string_view text) {
  std::string squeezed;
  for (char32_t c : base::Utf8Chars{text}) {
    // The listed code points are zero-width and do not count as white space, so they are named one
    // by one. Dropping them all turns "jav ascript:" into "javascript:" before the comparison.
    if (base::is_white_space(c) || c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF) continue;
    base::append_utf8(squeezed, c);
  }
  const std::string copy = base::to_lower(squeezed);
  std::string_view rest = copy;
  strip_http(rest);
  for (std::string_view p : {"javascript:", "vbscript:", "data:", "file:", "blob:", "about:"}) {
    if (std::string_view(copy).starts_with(p) || rest.starts_with(p)) return true;
  }
  if (auto scheme = url_scheme(copy); scheme && *scheme != "http" && *scheme != "https") return true;
  return url_scheme(rest).has_value();
}

std::optional<std::string> normalize_link(std::string_view kind, std::string_view text) {
  if (base::has_control(text) || is_unsafe_link(text)) return std::nullopt;
  std::string_view t = base::trim(text);
  strip_http(t);
  strip_prefix_ci(t, "www.");
  while (!t.empty() && t.back() == '/') t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  // A slash left inside means a page address rather than a handle, so it is kept with its case:
  // "Twitch.tv/SomeOne".
  if (t.find('/') != std::string_view::npos) return std::string(t);
  std::string_view handle = t;
  while (!handle.empty() && handle.front() == '@') handle.remove_prefix(1);
  for (const auto& form : kHandleForms) {
    if (form.kind != kind) continue;
    // The text was nothing but "@" signs, so there is no handle to build an address from.
    if (handle.empty()) return std::nullopt;
    // Only Twitch handles are lowered: "@@SomeName" becomes "twitch.tv/somename".
    return std::string(form.prefix) + (kind == "twitch" ? base::ascii_lower(handle) : std::string(handle));
  }
  // Returns `t`, not `handle`, so a website or custom text such as "@name" keeps its "@".
  return std::string(t);
}

std::string to_text(const LinkProblem& problem) {
  using K = LinkProblem::Kind;
  const auto text = [&]() -> std::string {
    switch (problem.kind) {
      case K::Control: return "control characters are not allowed.";
      case K::TooLong: return fmt::format("must be at most {} characters.", problem.max_chars);
      case K::UnsafeScheme: return "javascript: and unsafe link schemes are not allowed.";
      case K::NotALink: return "enter a valid handle or link.";
      case K::TooManyCustom: return "add at most 6 custom links.";
      case K::NoLabel: return "enter a label.";
      case K::NoLink: return "enter a link or handle.";
      case K::NotAList: return "must be a list of custom links.";
      case K::NotAnObject: return "must be an object.";
      case K::NotAString: return "must be a string.";
    }
    return {};
  };
  return problem.field + ": " + text();
}

std::expected<std::optional<std::string>, LinkProblem> check_link_field(std::string_view field, std::string_view text,
                                                                        std::size_t max_chars,
                                                                        std::optional<std::string_view> kind) {
  using K = LinkProblem::Kind;
  const auto refuse = [&](K k) { return std::unexpected(LinkProblem{std::string(field), k, max_chars}); };
  // Comes before trimming, so a control character at either end is refused too rather than
  // silently removed.
  if (base::has_control(text)) return refuse(K::Control);
  std::string_view t = base::trim(text);
  // Blank is a success holding no text, which callers must tell apart from an error.
  if (t.empty()) return std::optional<std::string>();
  // Counts characters rather than bytes, after trimming.
  if (base::count_chars(t) > max_chars) return refuse(K::TooLong);
  if (kind) {
    if (is_unsafe_link(t)) return refuse(K::UnsafeScheme);
    if (!normalize_link(*kind, t)) return refuse(K::NotALink);
  }
  return std::optional<std::string>(std::string(t));
}

std::expected<std::optional<std::string>, LinkProblem> check_optional_link_field(
    std::string_view field, const std::optional<std::string>& text, std::optional<std::string_view> kind) {
  // An absent field stays absent; others share the limit of 120 characters.
  if (!text) return std::optional<std::string>();
  return check_link_field(field, *text, 120, kind);
}

}  // namespace corvalith::core
