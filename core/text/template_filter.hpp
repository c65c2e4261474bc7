// The filters of the template language ("{name|upper}", "{title|truncate:20}",
// "{game|default:something fun}"), applied to a placeholder's value left to
// right by the renderer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace corvalith::core {

namespace template_filter {
struct Upper {
  bool operator==(const Upper&) const = default;
};
struct Lower {
  bool operator==(const Lower&) const = default;
};
// The first character and every character after white space in upper case.
struct Title {
  bool operator==(const Title&) const = default;
};
// At most n characters; a longer value ends in "…".
struct Truncate {
  std::size_t n = 0;
  bool operator==(const Truncate&) const = default;
};
// The text in place of a value that is empty or white space only.
struct Default {
  std::string text;
  bool operator==(const Default&) const = default;
};
}  // namespace template_filter

struct TemplateFilter : std::variant<template_filter::Upper, template_filter::Lower, template_filter::Title,
                                     template_filter::Truncate, template_filter::Default> {
  using variant::variant;
  using Upper = template_filter::Upper;
  using Lower = template_filter::Lower;
  using Title = template_filter::Title;
  using Truncate = template_filter::Truncate;
  using Default = template_filter::Default;
};

std::string apply_template_filter(const TemplateFilter& filter, std::string_view value);

}  // namespace corvalith::core
