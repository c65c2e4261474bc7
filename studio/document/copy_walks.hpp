// The document walks of copy and paste: the sources a copied group takes along,
// whether a pasted filter kind can run here, and how references between pasted
// sources follow their new names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// A copied group below this many groups goes too deep.
inline constexpr std::size_t kDeepestCopy = 17;

// The source, and for a group every source its items show (groups followed to 16
// levels); a name is listed once, so groups that show each other end.
[[nodiscard]] StageResult<void> collect_copy_sources(Stage& stage, const json::Value& source,
                                                     std::vector<json::Value>& list, std::size_t depth = 0);

// A filter kind this computer doesn't offer and the open collection doesn't use.
[[nodiscard]] bool filter_cannot_run_here(const KindLabels& kinds, Stage& stage, const json::Value& filter);
[[nodiscard]] std::optional<json::Value> find_unrunnable_item_filter(const KindLabels& kinds, Stage& stage,
                                                                     const json::Value& items);

using RenameList = std::vector<std::pair<std::string, std::string>>;
// The first list by name; the second (uuids) only for a reference that isn't empty.
[[nodiscard]] std::optional<std::string> renamed_to(const RenameList& names, const RenameList& uuids,
                                                    std::string_view old);
// A reference names a source by its uuid (ASCII case ignored) or by its exact name.
[[nodiscard]] bool reference_matches_source(std::string_view reference, const json::Value& source);

}  // namespace corvalith::studio
