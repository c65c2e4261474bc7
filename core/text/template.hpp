// The one template language of every streamer-written text with live values:
// «{name} just followed!», «{amount|default:a lot} from {name|title}».
// A template is parsed once into parts and rendered any number of times from
// a table of values; names missing from the table render as empty text.
//
//   auto parts = parse_template("{name|upper} raided!");   // or a TemplateError
//   std::string text = render_template(*parts, {{"name", "ann"}});
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/text/template_filter.hpp"

namespace corvalith::core {

inline constexpr std::size_t kTemplateMaxChars = 2000;
inline constexpr std::size_t kRenderedMaxChars = 4000;

namespace template_part {
struct Literal {
  std::string text;  // unescaped; never empty as parsed
  bool operator==(const Literal&) const = default;
};
struct Placeholder {
  std::string name;
  std::vector<TemplateFilter> filters;  // applied in order
  bool operator==(const Placeholder&) const = default;
};
}  // namespace template_part

struct TemplatePart : std::variant<template_part::Literal, template_part::Placeholder> {
  using variant::variant;
  using Literal = template_part::Literal;
  using Placeholder = template_part::Placeholder;
};

namespace template_error {
struct Unclosed {
  std::uint64_t position = 0;  // character index of the "{" that is never closed
  bool operator==(const Unclosed&) const = default;
};
struct BadName {
  std::string inner;  // everything between the braces, as written
  bool operator==(const BadName&) const = default;
};
struct BadFilter {
  std::string segment;  // the filter piece, trimmed
  bool operator==(const BadFilter&) const = default;
};
struct TooLong {
  std::uint64_t limit = kTemplateMaxChars;
  bool operator==(const TooLong&) const = default;
};
}  // namespace template_error

struct TemplateError : std::variant<template_error::Unclosed, template_error::BadName, template_error::BadFilter,
                                    template_error::TooLong> {
  using variant::variant;
  using Unclosed = template_error::Unclosed;
  using BadName = template_error::BadName;
  using BadFilter = template_error::BadFilter;
  using TooLong = template_error::TooLong;
};

// "a '{' at character 3 is never closed", "'{x-y}' isn't a valid variable name", ...
std::string template_error_text(const TemplateError& e);

// Placeholder names exactly as written ("name", "count:deaths") to values.
using TemplateValues = std::map<std::string, std::string, std::less<>>;

struct TextSpan {
  std::string text;
  bool highlight = false;
  bool operator==(const TextSpan&) const = default;
};

// The values that alert titles and bodies show highlighted.
inline constexpr std::string_view kHighlightedNames[] = {"name",       "amount",  "value",        "count",
                                                         "count_text", "viewers", "viewers_text", "reward"};

[[nodiscard]] std::expected<std::vector<TemplatePart>, TemplateError> parse_template(std::string_view text);

// At most 4000 characters; parts after the cap are not rendered.
std::string render_template(std::span<const TemplatePart> parts, const TemplateValues& values);
std::string render_template_owned(std::vector<TemplatePart> parts, const TemplateValues& values);

// The same text cut into runs; a placeholder whose name is in `highlight`
// is a highlighted run, neighbours of one kind are joined, empty ones dropped.
std::vector<TextSpan> render_template_spans(std::span<const TemplatePart> parts, const TemplateValues& values,
                                            std::span<const std::string_view> highlight);

// Rewrites the older wordings "{months} months", "{count} subs" and
// "{viewers} viewers" to "{months_text}", "{count_text}" and "{viewers_text}".
std::string upgrade_legacy_template(std::string_view text);

// Upgrade, parse and render in one call. A text that does not parse is
// shown as written, so a template saved before a rule changed still speaks.
std::string render_text(const TemplateValues& values, std::string_view text);
std::vector<TextSpan> render_text_spans(const TemplateValues& values, std::string_view text);

// The name of every placeholder in order, repeats kept.
std::vector<std::string_view> template_placeholder_names(std::span<const TemplatePart> parts);

}  // namespace corvalith::core
