#include "core/links/links_view.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

json::Value links_view_to_json(const CreatorLinks& links, const ResolvedLinks& resolved) {
  json::Value out = json::to_value(links);
  out["resolved"] = json::to_value(resolved);
  return out;
}

}  // namespace corvalith::core
