// One typed link: its canonical form for a link kind (a handle becomes the
// platform's page address; scheme, "www." and trailing "/" are dropped),
// the test for unsafe schemes, and the check of one link field.
#pragma once

#include <cstddef>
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

// The trimmed text (none when blank), or "field: ..." text.
std::expected<std::optional<std::string>, std::string> check_link_field(std::string_view field, std::string_view text,
                                                                         std::size_t max_chars,
                                                                         std::optional<std::string_view> kind);
std::expected<std::optional<std::string>, std::string> check_optional_link_field(
    std::string_view field, const std::optional<std::string>& text, std::optional<std::string_view> kind);

}  // namespace corvalith::core
