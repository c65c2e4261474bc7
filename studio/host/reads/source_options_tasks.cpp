/*
 * Each step returns its value or a sentence saying why it failed, so a caller can stop at the
 * first failure. The two steps that take the state each test for a stage themselves, because the
 * Studio may close between them; the middle step works from two strings alone.
 */
#include "studio/host/reads/source_options_tasks.hpp"

#include <utility>

#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/stage_error.hpp"
#include "studio/edits/source_edits.hpp"
#include "studio/kinds/cached_kind_options.hpp"
#include "studio/kinds/kind_option.hpp"
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {

std::expected<std::string, std::string> source_kind_task(StudioState& state, std::string_view source) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto found = find_source(*state.stage, source);
  if (!found) return std::unexpected(to_text(found.error()));
  return std::string(kind_of(*found));
}

std::expected<json::Value, std::string> source_option_schemas(std::string_view kind, std::string_view source) {
  auto options = cached_kind_options(kind);
  // An empty kind gets past the first step and is turned down here, with the source's name in the
  // text.
  if (!options) return std::unexpected(to_text(failure::engine_cant_show(source)));
  return kind_options_to_json(*options);
}

std::expected<json::Value, std::string> source_option_choices_task(StudioState& state, std::string_view source,
                                                                   json::Value schemas) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  // Fills this call's own schemas in place, so a failure returns only the error.
  if (auto filled = fill_source_choices(*state.stage, source, schemas); !filled) {
    return std::unexpected(to_text(filled.error()));
  }
  return schemas;
}

}  // namespace corvalith::studio
