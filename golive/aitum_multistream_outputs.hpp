// The outputs of OBS's Aitum Multistream plug-in as the go-live page lists
// them: the names the plug-in answers (or, when it doesn't, those of its
// settings file), each with whether OBS runs it and the platform it goes to.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "golive/multistream_config.hpp"
#include "golive/obs_link_view.hpp"

namespace corvalith::golive {

inline constexpr std::string_view kAitumMultistreamVendor = "aitum-multistream";
// How OBS names the plug-in's outputs in its output list.
inline constexpr std::string_view kAitumOutputPrefix = "aitum_multi_output_";

// The names of the vendor answer's "outputs", empty ones left out; none when
// the answer isn't an object or its list isn't one of objects.
[[nodiscard]] std::optional<std::vector<std::string>> aitum_vendor_output_names(const json::Value& answer);
// The plug-in's outputs that GetOutputList reports active, by their own name;
// none when the answer can't be read.
[[nodiscard]] std::optional<std::set<std::string>> aitum_live_outputs(const json::Value& answer);
// One row per name, in order; the host of the first config entry of that name
// decides the platform.
[[nodiscard]] std::vector<AitumOutput> aitum_outputs(const std::vector<std::string>& names,
                                                     const std::vector<MultistreamOutput>& config,
                                                     const std::set<std::string>& live);

}  // namespace corvalith::golive
