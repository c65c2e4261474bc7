/*
 * Makes an importer's document fit to be stored, then stores it without risking the collection
 * already there. Preparation changes its own copy of the document step by step and stops at the
 * first refusal; it touches no file. Writing goes through a trial file that must read back the
 * same before the target is replaced.
 */
#include "studio/importers/imported_collection.hpp"

#include <set>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "store/durable/durable.hpp"
#include "studio/document/collection_check.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/importers/streamlabs_pieces.hpp"

namespace corvalith::studio {

namespace {

constexpr std::string_view kNotWritten =
    "The imported collection couldn't be written whole, so your collections were left as they were.";

void free_colliding_names(json::Value& document) {
  json::Value* sources = sources_of(document);
  if (sources == nullptr) return;
  // Every name in the document is registered before any is changed, so a new name can't take one
  // that a later source already has: Cam, Cam, Cam (1) becomes Cam, Cam (2), Cam (1).
  NameRegistry names;
  // Names given first keep them; the later holders of a taken name get free ones.
  for (auto& s : *sources)
    if (s.is_object())
      if (const auto name = text_member(s, "name"); name && !names.given.contains(*name)) names.given.emplace(*name);
  std::set<std::string, std::less<>> seen;
  for (auto& s : *sources) {
    if (!s.is_object()) continue;
    const auto name = text_member(s, "name");
    if (!name) continue;
    if (seen.emplace(*name).second) continue;
    s["name"] = claim_unique_name(names, std::string(*name));
  }
}

}  // namespace

ImportResult<json::Value> prepare_imported_collection(json::Value document, std::string_view name) {
  if (!document.is_object())
    return std::unexpected(
        std::string("That file holds no scene collection (a collection is a JSON object), so nothing was installed."));
  // Runs before the shape test, the renaming and the nesting check, so those see the sources as
  // this step leaves them.
  take_groups_into_sources(document);
  if (const json::Value* sources = member(document, "sources"); sources != nullptr && !sources->is_array())
    return std::unexpected(
        std::string("That file holds no scene collection (its sources aren't a list), so nothing was installed."));
  free_colliding_names(document);
  // Scenes refer to each other by name, so the check for cycles and depth has to come after the
  // names are settled.
  if (auto checked = check_collection(document); !checked) return std::unexpected(checked.error().text);
  document["name"] = std::string(name);
  return document;
}

ImportResult<void> write_collection_file(const std::filesystem::path& path, const json::Value& document) {
  const std::string text = json::value_to_pretty_text(document);
  std::filesystem::path trial = path;
  trial += ".import";
  const auto give_up = [&] {
    (void)store::remove_file_with_retry(trial);
    return std::unexpected(std::string(kNotWritten));
  };
  if (!store::write_file_atomic(trial, text)) return give_up();
  const auto back = store::read_file_with_retry(trial);
  // Two comparisons: the bytes show that the write was whole, and the parsed value below shows
  // that the text still means the same document.
  if (!back || *back != text) return give_up();
  const auto parsed = json::parse_value(*back);
  if (!parsed || *parsed != document) return give_up();
  // The first step that touches the target. Any failure before it leaves the old collection in
  // place.
  if (!store::save_file_with_bak(path, text)) return give_up();
  (void)store::remove_file_with_retry(trial);
  return {};
}

}  // namespace corvalith::studio
