// One typed link: its canonical form for a link kind (a handle becomes the
// platform's page address; scheme, "www." and trailing "/" are dropped),
// the test for unsafe schemes, and the check of one link field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::core {

// Kinds by name: twitch, youtube, kick, facebook, discord, instagram, x,
// tiktok, website, custom; other names keep the text as it is.
std::optional<std::string> normalize_link(std::string_view kind, std::string_view text);

// javascript:, data:, file: and the like, also hidden behind white space or
// an http(s) prefix; any scheme but http and https.
bool is_unsafe_link(std::string_view text);

std::optional<std::string> url_scheme(std::string_view text);

// What is wrong with a field of the creator links; its text begins with the
// field's path: "custom.0.value: enter a link or handle.".
struct LinkProblem {
  enum class Kind : std::uint8_t {
    Control,        // "control characters are not allowed."
    TooLong,        // "must be at most 120 characters."
    UnsafeScheme,   // "javascript: and unsafe link schemes are not allowed."
    NotALink,       // "enter a valid handle or link."
    TooManyCustom,  // "add at most 6 custom links."
    NoLabel,        // "enter a label."
    NoLink,         // "enter a link or handle."
    NotAList,       // "must be a list of custom links."
    NotAnObject,    // "must be an object."
    NotAString,     // "must be a string."
  };
  std::string field;
  Kind kind = Kind::NotALink;
  std::size_t max_chars = 0;  // for TooLong
};
[[nodiscard]] std::string to_text(const LinkProblem& problem);

// The trimmed text (none when blank), or the field's problem.
[[nodiscard]] std::expected<std::optional<std::string>, LinkProblem> check_link_field(
    std::string_view field, std::string_view text, std::size_t max_chars, std::optional<std::string_view> kind);
[[nodiscard]] std::expected<std::optional<std::string>, LinkProblem> check_optional_link_field(
    std::string_view field, const std::optional<std::string>& text, std::optional<std::string_view> kind);

}  // namespace corvalith::core
