/*
 * Joins the saved links and their resolved form into one JSON object, as a value or as text.
 */
#include "core/links/links_view.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

json::Value links_view_to_json(const CreatorLinks& links, const ResolvedLinks& resolved) {
  json::Value out = json::to_value(links);
  out["resolved"] = json::to_value(resolved);
  return out;
}

std::string links_view_text(const CreatorLinks& links, const ResolvedLinks& resolved) {
  CreatorLinks shown = links;
  // Dropped from a copy, otherwise the text would hold the member twice.
  shown.others.erase("resolved");
  std::string text = json::to_text(shown);  // always an object
  text.pop_back();
  // An object without members leaves just "{" here, and a comma after it would break the JSON.
  if (text.size() > 1) text += ',';
  text += "\"resolved\":" + json::to_text(resolved) + "}";
  return text;
}

}  // namespace corvalith::core
