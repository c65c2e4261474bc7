// What the host's install does with a document an importer handed it before it
// becomes one of the Studio's collections: refuse what isn't a collection, give
// colliding source names free ones, refuse nesting the Studio's walks won't follow,
// and write the file so that the collection open now is never lost to a half-written
// import. Paths inside the document stay data: nothing here opens them.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/importers/collection_files.hpp"

namespace corvalith::studio {

// The document named `name`, ready to store; a failure text for a document that
// isn't an object (an empty array included), holds a scene cycle or nests too deep.
[[nodiscard]] ImportResult<json::Value> prepare_imported_collection(json::Value document, std::string_view name);

// Written whole to a file beside the target and read back before it replaces the
// target, whose last good contents stay in its ".bak" copy.
[[nodiscard]] ImportResult<void> write_collection_file(const std::filesystem::path& path, const json::Value& document);

}  // namespace corvalith::studio
