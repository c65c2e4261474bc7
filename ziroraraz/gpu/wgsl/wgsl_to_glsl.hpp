// A shader effect's WGSL text translated into the GLSL fragment shader of its pass:
// the effect template's uniform and bindings, the user's functions and constants
// under names of their own, and a guard in every loop that ends the loop once the
// point's work budget is spent, so no text can hang a frame.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvalith::ziroraraz::wgsl {

// Work a point of the picture may do in loops, in expression steps.
inline constexpr int kLoopBudget = 65536;
// The least a loop's turn costs from the budget: an empty endless loop still ends.
inline constexpr int kLeastTurnCost = 16;
// The most work `effect` may do outside loops, counting every call in full.
inline constexpr long kMaxStraightCost = 1L << 17;
// The most elements one array may hold.
inline constexpr std::uint64_t kMaxArrayElements = 1024;

// The GLSL text, or "wgsl:LINE:COLUMN: what is wrong" with the place in `text`.
[[nodiscard]] std::expected<std::string, std::string> translate_effect(std::string_view text);

}  // namespace corvalith::ziroraraz::wgsl
