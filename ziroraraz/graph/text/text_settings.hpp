// A text source's look, and a countdown's "until" time.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "ziroraraz/graph/text/text_style.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] TextStyle read_text_settings(std::string_view kind, const json::Value& settings);

// "21:30" as the next time that wall-clock time comes round in the local zone,
// in ms since 1970 UTC; now_ms is the present instant.
[[nodiscard]] std::expected<std::int64_t, std::string> countdown_target_ms(std::string_view text,
                                                                           std::int64_t now_ms);

}  // namespace corvalith::ziroraraz
