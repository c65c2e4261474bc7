// Small pieces the Studio library operations share: whether a new library
// id is free, the one-time move of the older single-file layout into the
// library layout, the pretty JSON write of a library document, the default
// scene name of a new collection, and two texts of their messages.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "base/json/value_fwd.hpp"
#include "store/durable/file_ops.hpp"
#include "store/library_names.hpp"
#include "store/studio/library.hpp"

namespace corvalith::store {

// Reserved ("import", "current", "overlay", Windows device names, judged on
// the part before the first ".") or the id of an existing entry.
bool studio_id_unavailable(std::span<const Entry> existing, std::string_view candidate);

// Moves studio/<legacy_name> to the library document of the shelf's current
// id, unless that document exists already. Only a failed copy is reported.
[[nodiscard]] IoStatus move_legacy_studio_file(const std::filesystem::path& data_folder, const Library& library,
                                 std::string_view legacy_name, LibraryKind kind);

// Two-space indented, no line break at the end, through the durable save
// with its ".bak" copy.
[[nodiscard]] IoStatus write_json_file_pretty(const std::filesystem::path& path, const json::Value& value,
                                FileOps& ops = system_file_ops());

// The JSON string "Main".
json::Value default_scene_name_value();

std::string file_error_text(const std::error_code& error);

// "You need at least one scene collection."
std::string_view last_collection_refusal();

}  // namespace corvalith::store
