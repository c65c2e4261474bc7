/*
 * Reads, checks and saves the library document, builds the paths of that file and of the entries'
 * own files, and turns library errors into text. Both readers pass a check to
 * read_json_with_fallback: the library must be valid, an entry's document must be an object.
 * Saving only queues a job, so the outcome of the write doesn't come back to the caller.
 */
#include "store/studio/library.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/overload.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "store/durable/json_document.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library_helpers.hpp"

namespace corvalith::store {

// The quoted strings are the member names in the stored JSON; changing one changes the file
// format, while a C++ field can be renamed freely.
CORVALITH_JSON_RECORD_FORM(Entry, "Entry", json::field("id", &Entry::id), json::field("name", &Entry::name))
CORVALITH_JSON_RECORD_FORM(Shelf, "Shelf", json::field("current", &Shelf::current), json::field("list", &Shelf::list))
CORVALITH_JSON_RECORD_FORM(Library, "Library", json::field("collections", &Library::collections),
                           json::field("profiles", &Library::profiles))

namespace {

// Turns down a document that is valid JSON of another type, such as an array or a number.
bool is_object(const json::Value& v) { return v.is_object(); }

}  // namespace

std::string to_text(const LibraryError& error) {
  using namespace library_error;
  const auto quoted = [](std::string_view s) { return "\"" + std::string(s) + "\""; };
  // Visits the variant that LibraryError derives from. An error type added there without a case
  // here fails to compile.
  return std::visit(
      base::Overload{
          [](const BadKind&) -> std::string { return "kind: collections or profiles."; },
          [](const BadName&) -> std::string { return "name: 1 to 100 characters."; },
          [](const Unreadable& e) { return "Couldn't read the " + std::string(library_kind_word(e.kind)) + " file cleanly."; },
          [&](const NameTaken& e) {
            return "There's already a " + std::string(library_kind_word(e.kind)) + " called " + quoted(e.name) + ".";
          },
          [&](const NoSuchEntry& e) {
            return "There's no " + std::string(library_kind_word(e.kind)) + " with the id " + quoted(e.id) + ".";
          },
          [&](const InUse& e) { return quoted(e.name) + " is in use now."; },
          [](const LastCollection&) { return std::string(last_collection_refusal()); },
          [](const NotAnObject&) -> std::string {
            return "Couldn't save the imported scene collection: it isn't a JSON object";
          },
          [](const FileFailed& e) {
            // The two import steps put their own words before the file error. A failed document
            // write leaves the switch and returns the file error's text alone.
            switch (e.step) {
              case FileFailed::Step::PrepareCollectionsFolder:
                return "Couldn't prepare scene collections folder: " + file_error_text(e.error);
              case FileFailed::Step::SaveImportedCollection:
                return "Couldn't save the imported scene collection: " + file_error_text(e.error);
              case FileFailed::Step::WriteDocument: break;
            }
            return file_error_text(e.error);
          },
      },
      static_cast<const LibraryError::variant&>(error));
}

std::expected<LibraryKind, LibraryError> parse_library_kind(std::string_view text) {
  if (text == "collections") return LibraryKind::Collections;
  if (text == "profiles") return LibraryKind::Profiles;
  return std::unexpected(library_error::BadKind{});
}

// This text is also the folder name in studio_file_path and what parse_library_kind accepts, so a
// change here must be made there too and moves where entry files are looked for.
std::string_view library_kind_text(LibraryKind kind) {
  return kind == LibraryKind::Collections ? "collections" : "profiles";
}

std::string_view library_kind_word(LibraryKind kind) {
  return kind == LibraryKind::Collections ? "scene collection" : "profile";
}

// The reference points into the library passed in: edits through it change that library, and it
// must not outlive it.
Shelf& library_shelf(Library& library, LibraryKind kind) {
  return kind == LibraryKind::Collections ? library.collections : library.profiles;
}

const Shelf& library_shelf(const Library& library, LibraryKind kind) {
  return kind == LibraryKind::Collections ? library.collections : library.profiles;
}

Library default_library() { return Library{default_shelf(), default_shelf()}; }

// read_stored_library uses this as its check, so a file that parses is still turned down when,
// say, current is "b" and the list holds only "a". A shelf with an empty list fails too, as no
// entry can match.
bool library_is_valid(const Library& library) {
  return find_entry(library.collections, library.collections.current) != nullptr &&
         find_entry(library.profiles, library.profiles.current) != nullptr;
}

std::filesystem::path studio_library_path(const std::filesystem::path& data_folder) {
  return data_folder / "studio" / "library.json";
}

std::filesystem::path studio_file_path(const std::filesystem::path& data_folder, LibraryKind kind,
                                       std::string_view id) {
  return data_folder / "studio" / library_kind_text(kind) / (std::string(id) + ".json");
}

std::expected<std::string, LibraryError> check_entry_name(std::string_view text) {
  // Trimming comes first, so the checks see exactly the name that is returned: one made only of
  // spaces has 0 characters and fails, and spaces around a name of 100 characters don't count.
  const std::string_view name = base::trim(text);
  const std::size_t chars = base::count_chars(name);
  if (chars == 0 || chars > 100 || base::has_control(name)) return std::unexpected(library_error::BadName{});
  return std::string(name);
}

void save_studio_library(const std::filesystem::path& data_folder, const Library& library) {
  // The library becomes text before this returns, so later changes to the caller's object don't
  // reach the queued save.
  enqueue_save(studio_library_path(data_folder), SaveJob{SaveJob::Save{json::to_pretty_text(library), default_save_writer()}});
}

std::optional<Library> read_stored_library(const std::filesystem::path& data_folder) {
  return read_json_with_fallback<Library>(studio_library_path(data_folder), library_is_valid);
}

std::expected<std::optional<json::Value>, LibraryError> read_entry_document(const std::filesystem::path& path,
                                                                           LibraryKind kind) {
  // An empty result here can mean a missing file or an unusable one; the lookups below tell the
  // two apart.
  if (auto doc = read_json_with_fallback<json::Value>(path, is_object)) return std::optional<json::Value>(std::move(*doc));
  std::error_code ec;
  // Both files must be missing for the document to count as absent. If either is there, it gave no
  // usable object, and the caller gets an error instead of taking the entry for one without a
  // document.
  if (!std::filesystem::exists(path, ec) && !std::filesystem::exists(bak_path(path), ec)) {
    return std::optional<json::Value>{};
  }
  return std::unexpected(library_error::Unreadable{kind});
}

}  // namespace corvalith::store
