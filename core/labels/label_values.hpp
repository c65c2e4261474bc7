// The value text of one stream label at one moment: the latest supporter, or a
// count, money total, top tip or top supporter of the session, the label's month
// (in its own time zone) or all time. Counts are written in full, bits shortened.
#pragma once

#include <cstdint>
#include <string>

#include "core/labels/label_options.hpp"
#include "core/labels/stream_labels.hpp"

namespace corvalith::core {

// Empty for the sources that have no value of their own (the combo train) and for
// a latest supporter not known yet; "0" for a count of nothing.
[[nodiscard]] std::string label_values(const LabelOptions& options, const StreamLabelState& state, std::int64_t now_ms);

}  // namespace corvalith::core
