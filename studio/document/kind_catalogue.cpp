/*
 * Merges settings over a kind's defaults, one top-level member at a time, starting from an empty
 * object when the catalogue has no defaults.
 */
#include "studio/document/kind_catalogue.hpp"

namespace corvalith::studio {

json::Value settings_over_defaults(const KindCatalogue& kinds, std::string_view kind, const json::Value& settings) {
  auto defaults = kinds.defaults(kind);
  json::Value out = defaults && defaults->is_object() ? std::move(*defaults) : json::Value::object();
  if (settings.is_object()) {
    for (const auto& [key, value] : settings.items()) out[key] = value;
  }
  return out;
}

}  // namespace corvalith::studio
