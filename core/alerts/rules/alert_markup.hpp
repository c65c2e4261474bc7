// The check of hand-written alert markup: one pass over the characters that
// refuses anything that could run script, load a document or a frame, submit
// a form, pull in outside files, leave a construct unfinished, or name a text
// token the alert cannot fill. It reads the markup the way a browser does
// where that matters (only HTML's five space characters separate, comment
// ends, "</" comments, CDATA sections, character references in attribute
// values, the end of a <style> element), and never changes it.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <cstddef>

#include "core/alerts/rules/alert_rule.hpp"

namespace corvalith::core {

// The keys of a variation's custom fields, usable as extra tokens.
using TokenSet = std::set<std::string, std::less<>>;

// One of the 18 built-in alert tokens, or a custom one (case-sensitive).
bool is_known_alert_token(std::string_view name, const TokenSet& custom);

// The token names of a text in order, repeats kept: "{name}" and "{name|filter}";
// "{{" is an escaped brace.
std::vector<std::string> find_text_tokens(std::string_view text);

// The hosts an "https://" picture address may name, compared in full.
std::span<const std::string_view> default_picture_hosts() noexcept;

// Why markup was refused.
struct MarkupProblem { std::string message; };  // shown after "custom HTML "
struct MarkupUnknownToken { std::string name; };
struct MarkupCssProblem { std::string message; };  // the CSS check's text, shown alone
using MarkupRefusal = std::variant<MarkupProblem, MarkupUnknownToken, MarkupCssProblem>;

// `label` is the variation's name, used inside the CSS check's labels.
std::optional<MarkupRefusal> scan_custom_alert_html(std::string_view label, std::string_view html,
                                                    const TokenSet& custom,
                                                    std::span<const std::string_view> picture_hosts =
                                                        default_picture_hosts());

// The same refusal as an alert-rule error for the variation `label`: a
// custom HTML problem, an unknown token, or the CSS check's text alone.
std::optional<RuleError> check_custom_alert_html(std::string_view label, std::string_view html, const TokenSet& custom);

// The address check of one attribute value (already decoded).
bool is_allowed_markup_address(std::string_view value, std::span<const std::string_view> picture_hosts);

// The byte position of the next "</style" from `pos` on; `pos` moves past it.
std::optional<std::size_t> find_style_end(std::string_view text, std::size_t& pos);

}  // namespace corvalith::core
