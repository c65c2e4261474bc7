// The label texts that need more than a number: the latest follower, sub,
// gifter, tip, bits and raid; the tips total per currency; the top tip; and
// the top supporter of a session, a month or all time.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/labels/label_options.hpp"
#include "core/labels/label_stats.hpp"

namespace corvalith::core {

// Nothing for a source that is not one of the six latest-value sources; the
// empty text when that value is not known yet.
std::optional<std::string> latest_label_text(const LatestValues& latest, LabelSource source);

// "₹5 · $3"; "0" without tips.
std::string tips_total_text(std::span<const TipRecord> tips);

// The biggest tip of one supporter in one currency, ranked by rough worth.
std::string top_tip_text(const LabelStats& stats);

// Bits count 1, a subscription 500, money its rough worth in US cents:
// "Asha ($5, 2 subs, 300 bits)".
std::string top_supporter_text(const LabelStats& stats);

}  // namespace corvalith::core
