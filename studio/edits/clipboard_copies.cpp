/*
 * Turns copied scene items and copied filters into JSON and back, collects filters from a target,
 * and pastes them onto another. Pasting checks the kinds and the target's source, lets
 * fix_copied_filters adapt the copies, and then adds them through paste_filters.
 */
#include "studio/edits/clipboard_copies.hpp"

#include <fmt/format.h>

#include <utility>

#include "base/try.hpp"
#include "studio/document/copy_walks.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/edits/filter_edits.hpp"
#include "studio/edits/filter_views.hpp"

namespace corvalith::studio {

json::Value item_clipboard_to_json(const ClipboardCopy& copy) {
  json::Value sources = json::Value::array();
  for (const auto& s : copy.sources) sources.push_back(s);
  json::Value out = json::Value::object();
  out["item"] = copy.item;
  out["sources"] = std::move(sources);
  return out;
}

std::optional<ClipboardCopy> item_clipboard_from_json(const json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  const json::Value* item = member(value, "item");
  const json::Value* sources = member(value, "sources");
  // The item must be present and "sources" must be an array; their contents are taken over
  // unchecked.
  if (item == nullptr || sources == nullptr || !sources->is_array()) return std::nullopt;
  ClipboardCopy copy{*item, {}};
  for (const auto& s : *sources) copy.sources.push_back(s);
  return copy;
}

json::Value copied_filters_to_json(const CopiedFilters& copy) {
  json::Value filters = json::Value::array();
  for (const auto& f : copy.filters) filters.push_back(f);
  json::Value out = json::Value::object();
  out["filters"] = std::move(filters);
  out["from"] = copy.from;
  return out;
}

std::optional<CopiedFilters> copied_filters_from_json(const json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  const json::Value* filters = member(value, "filters");
  if (filters == nullptr || !filters->is_array()) return std::nullopt;
  CopiedFilters copy;
  for (const auto& f : *filters) copy.filters.push_back(f);
  // A missing "from", or one that isn't text, becomes empty and doesn't reject the copy.
  copy.from = std::string(text_member(value, "from").value_or(""));
  return copy;
}

// No list of names means every filter, while an empty list means none. Named filters come in the
// order asked for, and one name that isn't found fails the whole copy.
StageResult<CopiedFilters> copy_filters(Stage& stage, const SourceTarget& target,
                                        const std::optional<std::vector<std::string>>& names) {
  CORVALITH_TRY(auto shown, filters_of_target(stage, target));
  CopiedFilters copy{{}, std::move(shown.second)};
  if (!names) {
    for (const auto& f : shown.first) copy.filters.push_back(f);
    return copy;
  }
  for (const auto& name : *names) {
    CORVALITH_TRY(auto filter, find_filter(stage, target, name));
    copy.filters.push_back(std::move(filter));
  }
  return copy;
}

// Returns the notes gathered while the copies were adapted. One filter that can't run here refuses
// them all before anything is pasted.
StageResult<std::vector<std::string>> paste_clipboard_filters(Stage& stage, const SourceTarget& target,
                                                              std::string_view expected, CopiedFilters copy) {
  const auto kinds = stage.kinds().labels();
  for (const auto& f : copy.filters) {
    if (!filter_cannot_run_here(kinds, stage, f)) continue;
    return std::unexpected(StageError{fmt::format("The filter \"{}\" is a {} filter, which this computer can't run.",
                                                  name_of(f), kind_of(f))});
  }
  CORVALITH_TRY(const auto owner, target_source_name(stage, target));
  // An item may show another source than the caller had in mind, so its present source is compared
  // with the expected name. An empty expected name skips this, as does a target that is a source
  // itself.
  if (target.is_item() && !expected.empty() && owner != expected) {
    return std::unexpected(failure::no_source_for_item(expected, *target.item, target.name));
  }
  // fix_copied_filters works on a JSON array in place, so the filters are moved into one and back
  // out for paste_filters.
  json::Value list = json::Value::array();
  for (auto& f : copy.filters) list.push_back(std::move(f));
  std::vector<std::string> notes;
  // The callback answers every name with no value.
  fix_copied_filters(stage, list, owner, [](std::string_view) { return std::optional<std::string>{}; }, notes);
  std::vector<json::Value> filters;
  for (auto& f : list) filters.push_back(std::move(f));
  CORVALITH_CHECK_OR_RETURN(paste_filters(stage, target, std::move(filters)));
  return notes;
}

}  // namespace corvalith::studio
