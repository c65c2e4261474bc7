// How a list of encodes stands against this computer's encode budget: the
// megapixels a second and the encoder sessions they take, beside what already
// runs, and whether that is fine, near the limit, over it, or unknown.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "golive/encode_plan_view.hpp"
#include "golive/plan/encode_plan_input.hpp"

namespace corvalith::golive {

// One encode as the budget sees it; the renditions run at its frame rate.
struct BudgetEncode {
  std::string_view key;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::span<const RenditionStep> renditions;
  bool twitch_profile = false;
};

// Only the canvas's own size and rate are read of `canvas`.
[[nodiscard]] EncodeBudgetCheck check_encode_budget(std::span<const BudgetEncode> encodes, const CanvasProfile& canvas,
                                                    const EncodeBudgetInput& budget);

// The plan's encodes with some of them replaced: the replacements first, then
// every planned encode whose key no replacement has.
[[nodiscard]] EncodeBudgetCheck check_encode_budget_with(std::span<const BudgetEncode> planned,
                                                         const CanvasProfile& canvas, const EncodeBudgetInput& budget,
                                                         std::span<const BudgetEncode> replacements);

}  // namespace corvalith::golive
