// The Studio library's operations, as the Studio, the library routes and the
// scene-collection importers call them: list, create (empty or as a copy of
// the current entry), read an entry's document, rename, make current, delete,
// add an imported scene collection and take it back. Each answers its result
// or a library error, and changes nothing when it answers an error.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/json/value_fwd.hpp"
#include "store/studio/library.hpp"

namespace corvalith::store {

// The library; never fails. With no usable file it makes the default library,
// adopts the older studio/scenes.json and studio/settings.json, and queues it.
Library read_studio_file(const std::filesystem::path& data_folder);

template <class T>
using LibraryResult = std::expected<T, LibraryError>;

// {"current", "list"} of the shelf of `kind` ("collections" or "profiles").
[[nodiscard]] LibraryResult<json::Value> list_library_entries(const std::filesystem::path& data_folder, std::string_view kind);

// {"id"} of the new entry.
[[nodiscard]] LibraryResult<json::Value> create_library_entry(const std::filesystem::path& data_folder, std::string_view kind,
                                                std::string_view name, bool copy_current);

// The entry's document; an empty object when it has no file.
[[nodiscard]] LibraryResult<json::Value> get_library_entry_document(const std::filesystem::path& data_folder, std::string_view kind,
                                                      std::string_view id);

[[nodiscard]] LibraryResult<void> rename_library_entry(const std::filesystem::path& data_folder, std::string_view kind,
                                         std::string_view id, std::string_view name);

// {"id"} of the entry now current.
[[nodiscard]] LibraryResult<json::Value> set_current_library_entry(const std::filesystem::path& data_folder, std::string_view kind,
                                                     std::string_view id);

[[nodiscard]] LibraryResult<void> delete_library_entry(const std::filesystem::path& data_folder, std::string_view kind,
                                         std::string_view id);

struct ImportedCollection {
  std::string id;
  std::string previous_id;  // the collection that was current before
  std::string name;         // the name given, made unique
};
[[nodiscard]] LibraryResult<ImportedCollection> add_imported_collection(const std::filesystem::path& data_folder,
                                                          std::string_view name, json::Value document);

// Takes back an added collection; the id now current.
[[nodiscard]] LibraryResult<std::string> remove_collection_and_switch(const std::filesystem::path& data_folder, std::string_view id,
                                                        std::string_view preferred_next_id);

}  // namespace corvalith::store
