// The creator links answer: the saved links with every further member the
// document holds, and the resolved form beside them under "resolved".
#pragma once

#include <string>

#include "base/json/value_fwd.hpp"
#include "core/links/creator_links.hpp"
#include "core/links/resolved_links.hpp"

namespace corvalith::core {

// A saved member named "resolved" gives way to the computed one.
[[nodiscard]] json::Value links_view_to_json(const CreatorLinks& links, const ResolvedLinks& resolved);
// The same view as text, with "resolved" after every saved member, as the
// links route answers it (a JSON value keeps no member order).
[[nodiscard]] std::string links_view_text(const CreatorLinks& links, const ResolvedLinks& resolved);

}  // namespace corvalith::core
