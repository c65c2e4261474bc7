/*
 * Lists the file paths in a document's settings that can't be reached on disk. source_files copies
 * the document under a read borrow, then passes each source, channel member and filter to
 * missing_files_of, and checks the transitions itself. The result keeps that order, with a
 * source's filters right after it.
 */
#include "studio/document/missing_files.hpp"

#include <filesystem>

#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/transitions.hpp"

namespace corvalith::studio {

namespace {

bool missing(std::string_view path) {
  // The error_code overloads report failure without throwing. A path that can't be examined, say
  // for lack of permission, counts as missing too.
  std::error_code ec;
  (void)std::filesystem::status(std::string(path), ec);
  return ec || !std::filesystem::exists(std::string(path), ec);
}

}  // namespace

void missing_files_of(std::vector<MissingFile>& list, const Value& object, std::optional<std::string> owner) {
  struct Key {
    const char* key;
    const char* label;
  };
  static constexpr Key kKeys[] = {{"file", "Image"}, {"local_file", "File"}, {"image_path", "Image"}, {"text_file", "Text file"}};
  const Value* settings = member(object, "settings");
  if (settings == nullptr) return;
  for (const auto& k : kKeys) {
    const auto path = text_member(*settings, k.key);
    if (!path) continue;
    // An absent "is_local_file" still lets the path be checked; only an explicit false skips it.
    // "from_file" below works the other way round: it must be true.
    if (std::string_view(k.key) == "local_file" && bool_member(*settings, "is_local_file") == std::optional<bool>(false)) continue;
    if (std::string_view(k.key) == "text_file" && bool_member(*settings, "from_file") != std::optional<bool>(true)) continue;
    if (path->empty() || !missing(*path)) continue;
    list.push_back({std::string(name_of(object)), std::string(kind_of(object)), k.key, k.label, std::string(*path), owner});
  }
}

std::vector<MissingFile> source_files(Stage& stage) {
  std::vector<MissingFile> list;
  Value document;
  {
    // The borrow ends with this block, so no disk access happens while it is held. A failed read
    // gives an empty list.
    auto doc = stage.document.read();
    if (!doc) return list;
    document = **doc;
  }
  // These pointers lead into the local copy, which must stay unchanged until the loops are done.
  std::vector<const Value*> sources;
  if (const Value* s = sources_of(document)) {
    for (const auto& v : *s) sources.push_back(&v);
  }
  for (const auto slot : kChannelSlots) {
    if (const Value* s = member(document, slot)) sources.push_back(s);
  }
  for (const Value* s : sources) {
    missing_files_of(list, *s, std::nullopt);
    if (const Value* filters = member(*s, "filters"); filters != nullptr && filters->is_array()) {
      for (const auto& f : *filters) missing_files_of(list, f, std::string(name_of(*s)));
    }
  }
  for (const auto& t : transitions_list(document)) {
    if (!t.settings.is_object()) continue;
    for (const auto& [key, label] : {std::pair{"path", "Video"}, std::pair{"luma_image", "Image"}}) {
      const auto path = text_member(t.settings, key);
      if (path && !path->empty() && missing(*path)) list.push_back({t.name, t.kind, key, label, std::string(*path), std::nullopt});
    }
  }
  return list;
}

}  // namespace corvalith::studio
