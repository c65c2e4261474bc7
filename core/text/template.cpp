/*
 * Turns template text into literal and placeholder parts, then joins those parts with a table of
 * values, as one string or as highlighted runs. parse_template walks the text, collects literal
 * text and hands each braced stretch to parse_placeholder, which checks the name and reads the
 * filters; the first problem ends the parse. Both renderers take a placeholder's text from
 * filtered_value and reuse one scratch string, so a piece has to be copied out before the next
 * part is rendered. The one-call forms upgrade old wordings before they parse.
 */
#include "core/text/template.hpp"

#include <optional>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

namespace {

bool is_name_char(char c) {
  return base::is_ascii_alnum(c) || c == '.' || c == '_';
}

// True for an empty text, so valid_name tests for emptiness itself.
bool all_name_chars(std::string_view s) {
  for (char c : s) {
    if (!is_name_char(c)) return false;
  }
  return true;
}

// A colon passes only as the end of a leading "count:", because is_name_char refuses it:
// "count:deaths" is valid, "other:deaths" and "count:a:b" are not.
bool valid_name(std::string_view name) {
  if (name.empty()) return false;
  constexpr std::string_view kCount = "count:";
  if (name.starts_with(kCount)) {
    const auto rest = name.substr(kCount.size());
    return !rest.empty() && all_name_chars(rest);
  }
  return all_name_chars(name);
}

// An unsigned decimal with an optional "+", within 64 bits.
bool read_count(std::string_view s, std::uint64_t& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently. For
    // 18446744073709551616 the last step has n = 1844674407370955161 and d = 6; the bound is
    // 1844674407370955160, so it is refused, while a last digit of 5 still fits.
    if (n > (UINT64_MAX - d) / 10) return false;
    n = n * 10 + d;
  }
  out = n;
  return true;
}

// The filter of one trimmed piece, or none when the piece is no filter.
std::optional<TemplateFilter> parse_filter(std::string_view piece) {
  const auto colon = piece.find(':');
  const std::string_view name = colon == std::string_view::npos ? piece : base::trim(piece.substr(0, colon));
  if (colon == std::string_view::npos) {
    if (name == "upper") return TemplateFilter{template_filter::Upper{}};
    if (name == "lower") return TemplateFilter{template_filter::Lower{}};
    if (name == "title") return TemplateFilter{template_filter::Title{}};
    return std::nullopt;
  }
  std::string_view arg = piece.substr(colon + 1);
  if (name == "truncate") {
    std::uint64_t n = 0;
    if (!read_count(base::trim(arg), n)) return std::nullopt;
    return TemplateFilter{template_filter::Truncate{static_cast<std::size_t>(n)}};
  }
  // The argument is not trimmed here, so "default: friend" keeps its leading space. A trailing
  // space went with the trim of the whole piece, unless quotes protect it.
  if (name == "default") {
    while (!arg.empty() && arg.front() == '"') arg.remove_prefix(1);
    while (!arg.empty() && arg.back() == '"') arg.remove_suffix(1);
    return TemplateFilter{template_filter::Default{std::string(arg)}};
  }
  return std::nullopt;
}

// Fills `p` from the text between the braces, or says what is wrong with it.
std::optional<TemplateError> parse_placeholder(std::string_view inner, template_part::Placeholder& p) {
  // The text is split at every "|": the first piece is the name, later ones are filters, so a
  // default text can't contain a "|". On an error `p` may be partly filled and must be dropped.
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    const auto bar = inner.find('|', start);
    const auto piece = inner.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (first) {
      const auto name = base::trim(piece);
      if (!valid_name(name)) return TemplateError{template_error::BadName{std::string(inner)}};
      p.name = std::string(name);
      first = false;
    } else {
      const auto trimmed = base::trim(piece);
      auto f = parse_filter(trimmed);
      if (!f) return TemplateError{template_error::BadFilter{std::string(trimmed)}};
      p.filters.push_back(std::move(*f));
    }
    if (bar == std::string_view::npos) break;
    // After a trailing "|" this equals inner.size(), which substr accepts; the empty piece is then
    // refused as a filter.
    start = bar + 1;
  }
  return std::nullopt;
}

// The view points into `values`, which must outlive it. A missing name gives empty text, which a
// default filter can still replace.
std::string_view value_of(const TemplateValues& values, const std::string& name) {
  const auto it = values.find(name);
  return it == values.end() ? std::string_view{} : std::string_view(it->second);
}

// The placeholder's value after its filters; `scratch` holds it when a filter made a new text.
std::string_view filtered_value(const template_part::Placeholder& p, const TemplateValues& values,
                                std::string& scratch) {
  std::string_view v = value_of(values, p.name);
  for (const auto& f : p.filters) {
    // `v` may already point into `scratch`. The filter builds its new string before the assignment
    // replaces the old one, and `v` must be set again right after.
    scratch = apply_template_filter(f, v);
    v = scratch;
  }
  return v;
}

// Continues behind the inserted text, so a replacement is never searched again. `from` must not be
// empty, or the search would match forever.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

std::string template_error_text(const TemplateError& e) {
  struct Text {
    std::string operator()(const template_error::Unclosed& u) const {
      return fmt::format("a '{{' at character {} is never closed", u.position);
    }
    std::string operator()(const template_error::BadName& b) const {
      // In the format string "{{" and "}}" print single braces around the "{}" argument, so "x-y"
      // shows as '{x-y}'.
      return fmt::format("'{{{}}}' isn't a valid variable name", b.inner);
    }
    std::string operator()(const template_error::BadFilter& b) const {
      return fmt::format("'{}' isn't a known filter (use upper, lower, title, truncate:N or default:text)", b.segment);
    }
    std::string operator()(const template_error::TooLong& t) const {
      return fmt::format("the template is longer than {} characters", t.limit);
    }
  };
  // Each alternative needs its own overload in Text; a new error kind without one does not
  // compile.
  return std::visit(Text{}, static_cast<const TemplateError::variant&>(e));
}

std::expected<std::vector<TemplatePart>, TemplateError> parse_template(std::string_view text) {
  if (base::count_chars(text) > kTemplateMaxChars)
    return std::unexpected(TemplateError{template_error::TooLong{kTemplateMaxChars}});
  std::vector<TemplatePart> parts;
  std::string literal;
  auto flush = [&] {
    if (!literal.empty()) parts.emplace_back(template_part::Literal{std::move(literal)});
    // A moved-from string has no promised content, so it is emptied before more text is collected.
    literal.clear();
  };
  // Braces are ASCII, so walking bytes never cuts into a character.
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const bool doubled = i + 1 < text.size() && text[i + 1] == c;
    // Must come before the placeholder case. "{{{name}}}" reads as an escaped "{", the
    // placeholder, then an escaped "}".
    if ((c == '{' || c == '}') && doubled) {
      literal += c;
      i += 2;
      continue;
    }
    // A lone "}" lands here too and stays plain text.
    if (c != '{') {
      literal += c;
      ++i;
      continue;
    }
    // The first "}" closes the placeholder, so neither a name nor a default text can contain one.
    const auto close = text.find('}', i + 1);
    if (close == std::string_view::npos)
      return std::unexpected(TemplateError{template_error::Unclosed{base::count_chars(text.substr(0, i))}});
    template_part::Placeholder p;
    if (auto e = parse_placeholder(text.substr(i + 1, close - i - 1), p)) return std::unexpected(std::move(*e));
    // The literal text before the placeholder has to be stored first to keep the parts in order.
    flush();
    parts.emplace_back(std::move(p));
    i = close + 1;
  }
  flush();
  return parts;
}

std::string render_template(std::span<const TemplatePart> parts, const TemplateValues& values) {
  std::string out;
  std::string scratch;
  std::size_t chars = 0;
  for (const auto& part : parts) {
    std::string_view piece;
    if (const auto* lit = std::get_if<template_part::Literal>(&part)) {
      piece = lit->text;
    } else {
      piece = filtered_value(std::get<template_part::Placeholder>(part), values, scratch);
    }
    out += piece;
    chars += base::count_chars(piece);
    if (chars > kRenderedMaxChars) {
      // The limit counts characters but resize takes bytes, so the byte length comes from the
      // shortened view.
      out.resize(base::take_chars(out, kRenderedMaxChars).size());
      break;
    }
  }
  return out;
}

std::string render_template_owned(std::vector<TemplatePart> parts, const TemplateValues& values) {
  return render_template(parts, values);
}

std::vector<TextSpan> render_template_spans(std::span<const TemplatePart> parts, const TemplateValues& values,
                                            std::span<const std::string_view> highlight) {
  std::vector<TextSpan> spans;
  std::string scratch;
  std::size_t total = 0;
  for (const auto& part : parts) {
    // Keeps `total` below the cap in the loop body, so the subtraction further down can't wrap.
    if (total >= kRenderedMaxChars) break;
    std::string_view piece;
    bool on = false;
    if (const auto* lit = std::get_if<template_part::Literal>(&part)) {
      piece = lit->text;
    } else {
      const auto& p = std::get<template_part::Placeholder>(part);
      piece = filtered_value(p, values, scratch);
      for (auto name : highlight) on = on || name == p.name;
    }
    // Skipped before runs are compared, so the texts on both sides of an empty value still join.
    if (piece.empty()) continue;
    std::size_t n = base::count_chars(piece);
    // With 3998 characters written, "abc" is cut to "ab", `total` becomes 4000 and the next round
    // stops.
    if (total + n > kRenderedMaxChars) {
      piece = base::take_chars(piece, kRenderedMaxChars - total);
      n = kRenderedMaxChars - total;
    }
    if (!spans.empty() && spans.back().highlight == on) {
      spans.back().text += piece;
    } else {
      spans.push_back(TextSpan{std::string(piece), on});
    }
    total += n;
  }
  return spans;
}

// Only the exact wording with one space matches. No replacement is longer than what it replaces,
// so upgrading can't push a text over the template limit.
std::string upgrade_legacy_template(std::string_view text) {
  std::string out(text);
  replace_all(out, "{months} months", "{months_text}");
  replace_all(out, "{count} subs", "{count_text}");
  replace_all(out, "{viewers} viewers", "{viewers_text}");
  return out;
}

std::string render_text(const TemplateValues& values, std::string_view text) {
  // The upgraded string is gone after this statement; the parts own copies of their texts and
  // don't depend on it.
  auto parts = parse_template(upgrade_legacy_template(text));
  if (!parts) return std::string(text);
  return render_template(*parts, values);
}

std::vector<TextSpan> render_text_spans(const TemplateValues& values, std::string_view text) {
  auto parts = parse_template(upgrade_legacy_template(text));
  if (!parts) return {TextSpan{std::string(text), false}};
  return render_template_spans(*parts, values, kHighlightedNames);
}

// The views point into the parts, which must outlive the result.
std::vector<std::string_view> template_placeholder_names(std::span<const TemplatePart> parts) {
  std::vector<std::string_view> names;
  for (const auto& part : parts) {
    if (const auto* p = std::get_if<template_part::Placeholder>(&part)) names.push_back(p->name);
  }
  return names;
}

}  // namespace corvalith::core
