// The notices posted to the streamer's Discord: the check of a notice
// template and the text rendered from it, within Discord's 2,000 characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/text/template.hpp"

namespace corvalith::core {

[[nodiscard]] std::optional<std::string> validate_discord_template(std::string_view template_text);

// A template that does not parse gives the empty text; the result is cut to
// 2,000 characters and trimmed.
std::string render_discord_text(std::string_view template_text, const TemplateValues& values);

}  // namespace corvalith::core
