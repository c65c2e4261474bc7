// The Studio library file, studio/library.json: the scene collections and the
// profiles with their display names and which one of each is current, and
// where each entry's own document lives. The library is always saved through
// the save queue; its readers see the newest queued version.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "store/library_names.hpp"

namespace corvalith::store {

CORVALITH_JSON_RECORD(Entry);
CORVALITH_JSON_RECORD(Shelf);

struct Library {
  Shelf collections;
  Shelf profiles;
  friend bool operator==(const Library&, const Library&) = default;
};
CORVALITH_JSON_RECORD(Library);

enum class LibraryKind : std::uint8_t { Collections, Profiles };

// "collections" or "profiles", exactly; anything else is the error text
// "kind: collections or profiles.".
std::expected<LibraryKind, std::string> parse_library_kind(std::string_view text);
std::string_view library_kind_text(LibraryKind kind);  // "collections", "profiles"
std::string_view library_kind_word(LibraryKind kind);  // "scene collection", "profile"

Shelf& library_shelf(Library& library, LibraryKind kind);
const Shelf& library_shelf(const Library& library, LibraryKind kind);

Library default_library();

// Every shelf's current id names one of its entries.
bool library_is_valid(const Library& library);

std::filesystem::path studio_library_path(const std::filesystem::path& data_folder);
// data folder / studio / collections or profiles / id + ".json"
std::filesystem::path studio_file_path(const std::filesystem::path& data_folder, LibraryKind kind,
                                       std::string_view id);

// The name trimmed of white space, 1 to 100 characters without control
// characters; else "name: 1 to 100 characters.".
std::expected<std::string, std::string> check_entry_name(std::string_view text);

// Queues the library's pretty JSON for studio/library.json.
void save_studio_library(const std::filesystem::path& data_folder, const Library& library);

// The library from the file or its ".bak"; absent when neither is usable.
std::optional<Library> read_stored_library(const std::filesystem::path& data_folder);

// An entry's document: the object in the file or its ".bak", absent when
// neither exists, or "Couldn't read the {kind} file cleanly.".
std::expected<std::optional<json::Value>, std::string> read_entry_document(const std::filesystem::path& path,
                                                                           LibraryKind kind);

}  // namespace corvalith::store
