// What a user asks of one open web page source: a click into it, a stop, or a
// reload that also watches a page given up as stalled again.
#pragma once

#include <cstdint>
#include <string_view>

#include "studio/document/stage.hpp"

namespace corvalith::studio {

enum class WebPageAction : std::uint8_t { Interact, Stop, Reload };

// "\"Name\" isn't a web page here." for a source no web page runs for.
[[nodiscard]] StageResult<void> web_page_action(Stage& stage, std::string_view source, WebPageAction action);

}  // namespace corvalith::studio
