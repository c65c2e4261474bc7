/*
 * Answers look-ups by name from a map kept on the Stage, rebuilt when the document's write count
 * has moved on.
 */
#include "studio/document/source_index.hpp"

#include "studio/document/document_reading.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

const json::Value* source_named(Stage& stage, const json::Value& document, std::string_view name) {
  // The map's keys and pointers lead into the Stage's own document, so a copy, or a document in
  // the middle of a write, is searched directly.
  if (&document != stage.document.address() || stage.document.writing()) return find_source_in(document, name);
  auto& index = stage.source_index;
  if (index.writes != stage.document.writes()) {
    index.by_name.clear();
    if (const json::Value* sources = sources_of(document)) {
      index.by_name.reserve(sources->size());
      // try_emplace leaves an existing key alone, so the first of two sources with one name wins.
      for (const auto& s : *sources) index.by_name.try_emplace(name_of(s), &s);
    }
    index.writes = stage.document.writes();
  }
  if (const auto found = index.by_name.find(name); found != index.by_name.end()) return found->second;
  // The audio channel slots sit beside the sources, and are few.
  return find_source_in(document, name);
}

}  // namespace corvalith::studio
