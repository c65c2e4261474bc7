/*
 * Reads the Studio Mode members of the document's "corvalith" object without changing it, and
 * answers copies, or an empty vector when the parts it looks for are missing.
 */
#include "studio/document/studio_mode_state.hpp"

#include "studio/document/document_reading.hpp"

namespace corvalith::studio {

std::vector<std::pair<std::string, Value>> corvalith_state_values(const Value& document) {
  std::vector<std::pair<std::string, Value>> out;
  const Value* own = member(document, "corvalith");
  if (own == nullptr) return out;
  // Goes by the key array and not by the document, so the order of the result is fixed.
  for (const auto key : kStudioModeStateKeys)
    if (const Value* v = member(*own, key)) out.emplace_back(std::string(key), *v);
  return out;
}

std::vector<std::string> program_copy_item_names(const Value& document) {
  std::vector<std::string> out;
  for (const auto key : {"program_copy", "program_prev"}) {
    const Value* copy = member(document, "corvalith", key);
    const Value* items = copy == nullptr ? nullptr : member(*copy, "items");
    // Passes over this copy only; the other one is still read.
    if (items == nullptr || !items->is_array()) continue;
    for (const auto& item : *items) out.emplace_back(name_of(item));
  }
  return out;
}

}  // namespace corvalith::studio
