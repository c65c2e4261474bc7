#include "store/studio/library.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "store/durable/json_document.hpp"
#include "store/durable/save_worker.hpp"

namespace corvalith::store {

CORVALITH_JSON_RECORD_FORM(Entry, "Entry", json::field("id", &Entry::id), json::field("name", &Entry::name))
CORVALITH_JSON_RECORD_FORM(Shelf, "Shelf", json::field("current", &Shelf::current), json::field("list", &Shelf::list))
CORVALITH_JSON_RECORD_FORM(Library, "Library", json::field("collections", &Library::collections),
                           json::field("profiles", &Library::profiles))

namespace {

bool is_object(const json::Value& v) { return v.is_object(); }

}  // namespace

std::expected<LibraryKind, std::string> parse_library_kind(std::string_view text) {
  if (text == "collections") return LibraryKind::Collections;
  if (text == "profiles") return LibraryKind::Profiles;
  return std::unexpected(std::string("kind: collections or profiles."));
}

std::string_view library_kind_text(LibraryKind kind) {
  return kind == LibraryKind::Collections ? "collections" : "profiles";
}

std::string_view library_kind_word(LibraryKind kind) {
  return kind == LibraryKind::Collections ? "scene collection" : "profile";
}

Shelf& library_shelf(Library& library, LibraryKind kind) {
  return kind == LibraryKind::Collections ? library.collections : library.profiles;
}

const Shelf& library_shelf(const Library& library, LibraryKind kind) {
  return kind == LibraryKind::Collections ? library.collections : library.profiles;
}

Library default_library() { return Library{default_shelf(), default_shelf()}; }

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

std::expected<std::string, std::string> check_entry_name(std::string_view text) {
  const std::string_view name = base::trim(text);
  const std::u32string chars = base::text_to_chars(name);
  const bool control = std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c < 32 || (c >= 127 && c <= 159); });
  if (chars.empty() || chars.size() > 100 || control) return std::unexpected(std::string("name: 1 to 100 characters."));
  return std::string(name);
}

void save_studio_library(const std::filesystem::path& data_folder, const Library& library) {
  enqueue_save(studio_library_path(data_folder), SaveJob{SaveJob::Save{json::to_pretty_text(library), default_save_writer()}});
}

std::optional<Library> read_stored_library(const std::filesystem::path& data_folder) {
  return read_json_with_fallback<Library>(studio_library_path(data_folder), library_is_valid);
}

std::expected<std::optional<json::Value>, std::string> read_entry_document(const std::filesystem::path& path,
                                                                           LibraryKind kind) {
  if (auto doc = read_json_with_fallback<json::Value>(path, is_object)) return std::optional<json::Value>(std::move(*doc));
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !std::filesystem::exists(bak_path(path), ec)) {
    return std::optional<json::Value>{};
  }
  return std::unexpected("Couldn't read the " + std::string(library_kind_word(kind)) + " file cleanly.");
}

}  // namespace corvalith::store
