/*
 * Checks the kind of each filter, finds the source that the target stands for, and passes the
 * whole batch to paste_filters.
 */
#include "studio/edits/checked_filters.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "studio/document/document_reading.hpp"
#include "studio/edits/filter_edits.hpp"
#include "base/try.hpp"
#include "studio/kinds/kind_offer.hpp"

namespace corvalith::studio {

namespace {

// A "versioned_id" wins over "id", and a value that isn't an object has an empty kind. The view
// refers to the filter's own text, so the filter must outlive it.
std::string_view filter_kind(const json::Value& filter) {
  if (!filter.is_object()) return {};
  if (const auto v = text_member(filter, "versioned_id")) return *v;
  return text_member(filter, "id").value_or("");
}

}  // namespace

StageResult<void> check_filter_kinds_then_add(Stage& stage, const SourceTarget& target,
                                              std::vector<json::Value> filters) {
  // This loop runs to its end before the paste, so a bad last filter also stops the ones before
  // it.
  for (const auto& f : filters) {
    const std::string_view kind = filter_kind(f);
    if (is_offered_filter(kind)) continue;
    const std::string_view name = f.is_object() ? text_or_empty(f, "name") : std::string_view{};
    return std::unexpected(
        StageError{fmt::format("The filter \"{}\" is a {} filter, which this computer can't run.", name, kind)});
  }
  std::string source = target.name;
  if (target.is_item()) {
    // A missing item ends the call here, even when there are no filters to add.
    CORVALITH_TRY(const auto item, scene_item(stage, target.name, *target.item));
    source = std::string(text_or_empty(item, "name"));
  }
  return paste_filters(stage, SourceTarget::source(std::move(source)), std::move(filters));
}

}  // namespace corvalith::studio
