/*
 * Runs the Studio library's operations, each as a read, change and queue cycle: check the
 * arguments, take the library lock, read the library, change that local copy and queue it for
 * saving. An error returns before the queueing, so the change made to the copy is simply dropped.
 * Entry documents are separate files with an order of their own: they are written before the
 * library lists them and removed after it has stopped listing them. That way a listed collection
 * does not wait for its document, and a removed entry is not left pointing at a deleted one.
 */
#include "store/studio/library_ops.hpp"

#include <algorithm>
#include <mutex>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/ascii.hpp"
#include "store/db/store_error.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/save_queue.hpp"
#include "store/studio/library_helpers.hpp"

namespace corvalith::store {

namespace {

// One operation at a time reads, changes and queues the library, so that two
// at once cannot lose each other's change. Disk waits happen outside it.
std::mutex& library_mutex() {
  // One mutex serves the whole process, whatever the data folder. It isn't recursive, so an
  // operation that holds it must not call another one that locks it.
  static std::mutex m;
  return m;
}

// Compares names without regard to ASCII letter case. A rename passes its own id as except_id, so
// that "Live" can become "LIVE" without colliding with itself.
bool name_taken(const Shelf& shelf, std::string_view name, std::string_view except_id = {}) {
  return std::any_of(shelf.list.begin(), shelf.list.end(), [&](const Entry& e) {
    return e.id != except_id && base::eq_ignore_ascii_case(e.name, name);
  });
}

json::Value empty_collection(std::string_view name) {
  json::Value doc = json::Value::object();
  doc["name"] = std::string(name);
  doc["current_scene"] = default_scene_name_value();
  doc["current_program_scene"] = default_scene_name_value();
  doc["sources"] = json::Value::array();
  return doc;
}

// Writes an entry's document at once, with its folder: the document is on the
// disk before the library that lists it.
LibraryResult<void> write_document(const std::filesystem::path& path, const json::Value& doc) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  using library_error::FileFailed;
  // A folder that exists already isn't an error, so ec is set only when the folder couldn't be
  // made or checked. Both failures here carry the same step and differ in the error code.
  if (ec) return std::unexpected(FileFailed{FileFailed::Step::WriteDocument, ec});
  if (auto written = write_json_file_pretty(path, doc); !written) {
    return std::unexpected(FileFailed{FileFailed::Step::WriteDocument, written.error()});
  }
  return {};
}

json::Value id_object(std::string_view id) {
  json::Value out = json::Value::object();
  out["id"] = std::string(id);
  return out;
}

}  // namespace

// Takes no lock itself: the operations below call it while they hold library_mutex, and locking
// again here would deadlock them.
Library read_studio_file(const std::filesystem::path& data_folder) {
  if (auto stored = read_stored_library(data_folder)) return std::move(*stored);
  // The default library comes first because its current ids decide where the older files go. A
  // move that fails doesn't stop the call, which has to answer a library in any case.
  Library library = default_library();
  (void)move_legacy_studio_file(data_folder, library, "scenes.json", LibraryKind::Collections);
  (void)move_legacy_studio_file(data_folder, library, "settings.json", LibraryKind::Profiles);
  save_studio_library(data_folder, library);
  return library;
}

LibraryResult<json::Value> list_library_entries(const std::filesystem::path& data_folder, std::string_view kind_text) {
  auto kind = parse_library_kind(kind_text);
  if (!kind) return std::unexpected(kind.error());
  std::lock_guard lock(library_mutex());
  // The temporary library lives until the end of this expression, so its shelf is converted to
  // JSON before it goes.
  return json::to_value(library_shelf(read_studio_file(data_folder), *kind));
}

// Adds the entry at the end of the shelf without making it current. The name check, the id choice
// and the queueing share one lock, so two calls at once can't both find the same name free.
LibraryResult<json::Value> create_library_entry(const std::filesystem::path& data_folder, std::string_view kind_text,
                                                std::string_view name_text, bool copy_current) {
  auto kind = parse_library_kind(kind_text);
  if (!kind) return std::unexpected(kind.error());
  auto name = check_entry_name(name_text);
  if (!name) return std::unexpected(name.error());
  std::lock_guard lock(library_mutex());
  Library library = read_studio_file(data_folder);
  Shelf& shelf = library_shelf(library, *kind);
  if (name_taken(shelf, *name)) {
    return std::unexpected(library_error::NameTaken{*kind, *name});
  }
  const std::string id = new_entry_id(*name, shelf);
  const std::filesystem::path path = studio_file_path(data_folder, *kind, id);

  // Stays empty when there is nothing to write. A copied collection whose current entry has no
  // file falls through to the empty collection below, whereas a profile in that case is listed
  // without a document. A current document that can't be read ends the call, rather than passing
  // for a missing one.
  std::optional<json::Value> doc;
  if (copy_current) {
    auto current = read_entry_document(studio_file_path(data_folder, *kind, shelf.current), *kind);
    if (!current) return std::unexpected(current.error());
    doc = std::move(*current);
    if (doc && *kind == LibraryKind::Collections) (*doc)["name"] = *name;  // a profile is copied as it is
  }
  if (!doc && *kind == LibraryKind::Collections) doc = empty_collection(*name);
  // Comes before the entry is listed: if the write fails, the library stays as it was.
  if (doc) {
    if (auto written = write_document(path, *doc); !written) return std::unexpected(written.error());
  }

  shelf.list.push_back({id, *name});
  save_studio_library(data_folder, library);
  return id_object(id);
}

LibraryResult<json::Value> get_library_entry_document(const std::filesystem::path& data_folder,
                                                      std::string_view kind_text, std::string_view id) {
  auto kind = parse_library_kind(kind_text);
  if (!kind) return std::unexpected(kind.error());
  // Declared outside the block so that the copy outlives the lock; the document is then read
  // without holding up other operations.
  Library library;
  {
    std::lock_guard lock(library_mutex());
    library = read_studio_file(data_folder);
  }
  // The id becomes part of a path only after it is found on the shelf.
  if (find_entry(library_shelf(library, *kind), id) == nullptr) return std::unexpected(library_error::NoSuchEntry{*kind, std::string(id)});
  auto doc = read_entry_document(studio_file_path(data_folder, *kind, id), *kind);
  if (!doc) return std::unexpected(doc.error());
  return doc->value_or(json::Value::object());
}

// Changes only the name in the library. The id stays, and with it the document's path; the "name"
// inside a collection's document isn't touched.
LibraryResult<void> rename_library_entry(const std::filesystem::path& data_folder, std::string_view kind_text,
                                         std::string_view id, std::string_view name_text) {
  auto kind = parse_library_kind(kind_text);
  if (!kind) return std::unexpected(kind.error());
  auto name = check_entry_name(name_text);
  if (!name) return std::unexpected(name.error());
  std::lock_guard lock(library_mutex());
  Library library = read_studio_file(data_folder);
  Shelf& shelf = library_shelf(library, *kind);
  auto entry = std::find_if(shelf.list.begin(), shelf.list.end(), [&](const Entry& e) { return e.id == id; });
  if (entry == shelf.list.end()) return std::unexpected(library_error::NoSuchEntry{*kind, std::string(id)});
  // An entry may take its own name in other letter case.
  if (name_taken(shelf, *name, id)) {
    return std::unexpected(library_error::NameTaken{*kind, *name});
  }
  entry->name = *name;
  save_studio_library(data_folder, library);
  return {};
}

LibraryResult<json::Value> set_current_library_entry(const std::filesystem::path& data_folder,
                                                     std::string_view kind_text, std::string_view id) {
  auto kind = parse_library_kind(kind_text);
  if (!kind) return std::unexpected(kind.error());
  std::lock_guard lock(library_mutex());
  Library library = read_studio_file(data_folder);
  Shelf& shelf = library_shelf(library, *kind);
  // Checked before the switch because a library whose current id names no entry isn't accepted
  // when it is read back.
  if (find_entry(shelf, id) == nullptr) return std::unexpected(library_error::NoSuchEntry{*kind, std::string(id)});
  shelf.current = std::string(id);
  save_studio_library(data_folder, library);
  return id_object(id);
}

LibraryResult<void> delete_library_entry(const std::filesystem::path& data_folder, std::string_view kind_text,
                                         std::string_view id) {
  auto kind = parse_library_kind(kind_text);
  if (!kind) return std::unexpected(kind.error());
  {
    std::lock_guard lock(library_mutex());
    Library library = read_studio_file(data_folder);
    Shelf& shelf = library_shelf(library, *kind);
    const Entry* entry = find_entry(shelf, id);
    if (entry == nullptr) return std::unexpected(library_error::NoSuchEntry{*kind, std::string(id)});
    // Refusing the current entry keeps shelf.current valid and leaves the shelf with at least one
    // entry. The name is read here, before the erase, which makes the entry pointer unusable.
    if (shelf.current == id) return std::unexpected(library_error::InUse{entry->name});
    std::erase_if(shelf.list, [&](const Entry& e) { return e.id == id; });
    save_studio_library(data_folder, library);
  }
  // The document goes only after the library without it is queued.
  const std::filesystem::path path = studio_file_path(data_folder, *kind, id);
  // A save of this document that is still queued could otherwise write the file again after its
  // removal.
  wait_for_queued_save(path);
  remove_file_and_bak(path);
  return {};
}

// A taken name is no error here, unlike in create_library_entry: with "Show" on the shelf, a
// second "Show" becomes "Show 2" with the id "show-2". The new collection becomes current at once.
LibraryResult<ImportedCollection> add_imported_collection(const std::filesystem::path& data_folder,
                                                          std::string_view name_text, json::Value document) {
  auto name = check_entry_name(name_text);
  if (!name) return std::unexpected(name.error());
  // A document that is not an object has no "name" to set.
  if (!document.is_object()) {
    return std::unexpected(library_error::NotAnObject{});
  }
  std::lock_guard lock(library_mutex());
  Library library = read_studio_file(data_folder);
  Shelf& shelf = library.collections;
  const std::string unique = unique_entry_name(*name, shelf);
  const std::string id = new_entry_id(unique, shelf);
  // Copied before shelf.current changes. A caller can hand it to remove_collection_and_switch as
  // the preferred next id to undo the import.
  const std::string previous = shelf.current;
  document["name"] = unique;

  const std::filesystem::path path = studio_file_path(data_folder, LibraryKind::Collections, id);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  using library_error::FileFailed;
  if (ec) return std::unexpected(FileFailed{FileFailed::Step::PrepareCollectionsFolder, ec});
  if (auto written = write_json_file_pretty(path, document); !written) {
    return std::unexpected(FileFailed{FileFailed::Step::SaveImportedCollection, written.error()});
  }

  // Reached only with the document written, so the library never makes a collection current whose
  // import failed.
  shelf.list.push_back({id, unique});
  shelf.current = id;
  save_studio_library(data_folder, library);
  return ImportedCollection{id, previous, unique};
}

// Unlike delete_library_entry, this may remove the current collection, because it picks a
// successor under the same lock. The preferred id wins if it names another entry, then the current
// one if it stays, then the first other entry in list order.
LibraryResult<std::string> remove_collection_and_switch(const std::filesystem::path& data_folder, std::string_view id,
                                                        std::string_view preferred_next_id) {
  std::string next;
  {
    std::lock_guard lock(library_mutex());
    Library library = read_studio_file(data_folder);
    Shelf& shelf = library.collections;
    if (find_entry(shelf, id) == nullptr) {
      return std::unexpected(library_error::NoSuchEntry{LibraryKind::Collections, std::string(id)});
    }
    // With two or more entries under different ids, the search for another one below can't come up
    // empty; its result is used without a check.
    if (shelf.list.size() < 2) return std::unexpected(library_error::LastCollection{});
    if (preferred_next_id != id && find_entry(shelf, preferred_next_id) != nullptr) {
      next = std::string(preferred_next_id);
    } else if (shelf.current != id) {
      next = shelf.current;
    } else {
      next = std::find_if(shelf.list.begin(), shelf.list.end(), [&](const Entry& e) { return e.id != id; })->id;
    }
    // next is a string of its own, so it survives the erase. Setting it before the queueing keeps
    // the removed id out of the saved library's current field.
    shelf.current = next;
    std::erase_if(shelf.list, [&](const Entry& e) { return e.id == id; });
    save_studio_library(data_folder, library);
  }
  const std::filesystem::path path = studio_file_path(data_folder, LibraryKind::Collections, id);
  wait_for_queued_save(path);
  remove_file_and_bak(path);
  return next;
}

}  // namespace corvalith::store
