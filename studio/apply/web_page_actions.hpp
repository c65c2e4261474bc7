// What a user asks of one open web page source: a click into it, a stop, or a
// reload that also watches a page given up as stalled again; and the open pages
// with whether each is given up as stalled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/document/stage.hpp"

namespace corvalith::studio {

enum class WebPageAction : std::uint8_t { Interact, Stop, Reload };

// "\"Name\" isn't a web page here." for a source no web page runs for.
[[nodiscard]] StageResult<void> web_page_action(Stage& stage, std::string_view source, WebPageAction action);

// Every open page by name, true while it is given up as stalled (its browser sent
// nothing and starting it again didn't help). Only reads; empty while the table is borrowed.
[[nodiscard]] std::vector<std::pair<std::string, bool>> web_page_list(Stage& stage);

}  // namespace corvalith::studio
