// What a collection of another program holds and what of it would not come across,
// shown before an import: counts, the first scene names, one note per source or
// filter of a kind the Studio doesn't offer, and the missing source kinds. Read from
// an OBS-format document; nothing in it changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/importers/collection_files.hpp"
#include "studio/kinds/kind_offer.hpp"
#include "studio/scenes/studio_host_results.hpp"

namespace corvalith::studio {

inline constexpr std::size_t kKeptNotes = 50;
inline constexpr std::size_t kKeptSceneNames = 12;

// Every note counts; only the first 50 are kept.
void push_import_note(std::vector<ImportNote>& notes, std::uint64_t& total, ImportNote note);

// Fails with the id in double quotes and " isn't an OBS scene collection." when the
// document isn't an object or its "sources" isn't an array.
[[nodiscard]] ImportResult<CollectionImportPreview> analyze_collection(std::string_view id, const json::Value& document,
                                                                 const ImportableKinds& offered);

}  // namespace corvalith::studio
