// Reading durable JSON documents: the newest queued bytes or the file, parsed
// into the document's type and checked, falling back to the ".bak" copy. A
// reader never fails towards its caller: a document it cannot use is absent,
// with one warning saying why (a missing file says nothing), and the caller
// applies its default.
//
//   auto lib = read_json_with_fallback<Library>(path, library_is_valid);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/save_worker.hpp"

namespace corvalith::store {

namespace detail {

// The bytes to parse, or absent after the warning of the way it failed.
std::optional<std::string> read_document_bytes(const std::filesystem::path& path);
void warn_unreadable_document(const std::filesystem::path& path, std::string_view error);
void warn_invalid_document(const std::filesystem::path& path);
void note_bak_fallback(const std::filesystem::path& path);

struct NoValidation {
  template <class T>
  bool operator()(const T&) const {
    return true;
  }
};

}  // namespace detail

template <class T, class Validate = detail::NoValidation>
std::optional<T> read_json_document(const std::filesystem::path& path, Validate validate = {}) {
  auto bytes = detail::read_document_bytes(path);
  if (!bytes) return std::nullopt;
  auto doc = json::from_text<T>(*bytes);
  if (!doc) {
    detail::warn_unreadable_document(path, json::to_text(doc.error()));
    return std::nullopt;
  }
  if (!validate(*doc)) {
    detail::warn_invalid_document(path);
    return std::nullopt;
  }
  return std::move(*doc);
}

// The document from the file, else from its ".bak" copy, else absent. A
// document whose removal is queued is not brought back from its backup.
template <class T, class Validate = detail::NoValidation>
std::optional<T> read_json_with_fallback(const std::filesystem::path& path, Validate validate = {}) {
  if (auto doc = read_json_document<T>(path, validate)) return doc;
  if (queued_save_state(path)) return std::nullopt;
  auto doc = read_json_document<T>(bak_path(path), validate);
  if (doc) detail::note_bak_fallback(path);
  return doc;
}

inline constexpr std::string_view kPluginOffListFile = "off.json";

// The ids of the switched-off plug-ins, from "off.json" in the plug-ins folder;
// empty when there is no usable list.
std::vector<std::string> read_plugin_off_list(const std::filesystem::path& plugins_folder);

}  // namespace corvalith::store
