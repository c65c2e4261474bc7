// The options of a kind for the page's properties panel, from a short-lived
// process-wide cache for the capture kinds, whose lists take a slow look at the
// computer's devices: requests within 1.5 s of the last look share its answer.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "studio/kinds/kind_option.hpp"

namespace corvalith::studio {

[[nodiscard]] bool lists_devices(std::string_view kind);

using KindEntryLook = std::function<std::optional<KindOptions>(std::string_view kind)>;
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
// Each caller gets its own copy; concurrent callers of one kind wait for one look.
[[nodiscard]] std::optional<KindOptions> cached_kind_options(std::string_view kind);
[[nodiscard]] std::optional<KindOptions> cached_kind_options(std::string_view kind, const KindEntryLook& look,
                                                             const MonotonicClock& now);

}  // namespace corvalith::studio
