// The Studio library file, studio/library.json: the scene collections and the
// profiles with their display names and which one of each is current, and
// where each entry's own document lives. The library is always saved through
// the save queue; its readers see the newest queued version.
#pragma once

#include <expected>
#include <variant>
#include <system_error>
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

// Why a library operation changed nothing.
namespace library_error {
struct BadKind {};                                          // "kind: collections or profiles."
struct BadName {};                                          // "name: 1 to 100 characters."
struct Unreadable { LibraryKind kind; };                    // "Couldn't read the profile file cleanly."
struct NameTaken { LibraryKind kind; std::string name; };   // "There's already a profile called "Mine"."
struct NoSuchEntry { LibraryKind kind; std::string id; };   // "There's no profile with the id "x"."
struct InUse { std::string name; };                         // ""Mine" is in use now."
struct LastCollection {};                                   // "You need at least one scene collection."
struct NotAnObject {};                                      // an imported collection that is not a JSON object
// A file the operation had to write: the document of an entry, the folder of
// the imported collections, or the imported collection itself.
struct FileFailed {
  enum class Step : std::uint8_t { WriteDocument, PrepareCollectionsFolder, SaveImportedCollection };
  Step step;
  std::error_code error;
};
}  // namespace library_error

struct LibraryError
    : std::variant<library_error::BadKind, library_error::BadName, library_error::Unreadable, library_error::NameTaken,
                   library_error::NoSuchEntry, library_error::InUse, library_error::LastCollection,
                   library_error::NotAnObject, library_error::FileFailed> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const LibraryError& error);

// "collections" or "profiles", exactly.
[[nodiscard]] std::expected<LibraryKind, LibraryError> parse_library_kind(std::string_view text);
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
// characters.
[[nodiscard]] std::expected<std::string, LibraryError> check_entry_name(std::string_view text);

// Queues the library's pretty JSON for studio/library.json.
void save_studio_library(const std::filesystem::path& data_folder, const Library& library);

// The library from the file or its ".bak"; absent when neither is usable.
std::optional<Library> read_stored_library(const std::filesystem::path& data_folder);

// An entry's document: the object in the file or its ".bak", absent when
// neither exists, else unreadable.
[[nodiscard]] std::expected<std::optional<json::Value>, LibraryError> read_entry_document(const std::filesystem::path& path,
                                                                           LibraryKind kind);

}  // namespace corvalith::store
