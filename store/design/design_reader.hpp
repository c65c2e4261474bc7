// Reading a ".corvadesign" that may be hostile, before anything is stored:
// the file's size, every entry's name against the few names a design file
// may hold, the declared sizes, the manifest and the number of designs; then
// each media entry copied into the import's own folder under its digest and
// checked against that digest, the manifest and the media rules.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "store/archive/zip_reader.hpp"
#include "store/db/store_error.hpp"
#include "store/design/design_file_error.hpp"
#include "store/design/design_manifest.hpp"

namespace corvalith::store {

inline constexpr std::uint64_t kDesignFileMaxBytes = 104857600;      // 100 MiB on disk
inline constexpr std::uint64_t kDesignFileMaxEntries = 300;
inline constexpr std::uint64_t kDesignFileMaxTotalBytes = 419430400;  // 400 MiB declared
inline constexpr std::uint64_t kDesignEntryMaxBytes = 2097152;        // manifest and designs
inline constexpr std::uint64_t kDesignMediaMaxBytes = 52428800;       // one media file
inline constexpr std::size_t kDesignFileMaxDesigns = 10;

// A design file's refusal, or the store's error for trouble that is not the file's.
struct DesignImportError : std::variant<DesignFileError, StoreError> {
  using variant::variant;
};
std::string to_text(const DesignImportError& e);

template <class T>
using DesignResult = std::expected<T, DesignImportError>;

enum class DesignEntryKind : std::uint8_t { Folder, Manifest, Preview, Design, Media, Forbidden };
DesignEntryKind classify_design_entry(std::string_view name);

struct DesignMediaEntry {
  std::string name;    // "media/<digest>.<ext>"
  std::string digest;  // the 64 hex digits of the name
};

struct OpenedDesignFile {
  ZipReader archive;
  DesignManifest manifest;
  std::vector<std::string> design_entries;  // in byte order of their names
  std::vector<DesignMediaEntry> media;      // in archive order
};

// Steps up to the manifest and the count of designs.
[[nodiscard]] DesignResult<OpenedDesignFile> open_design_file(const std::filesystem::path& path);

// The entry's bytes, at most 2 MiB.
[[nodiscard]] DesignResult<std::string> read_design_entry(const ZipReader& archive, std::string_view name);

struct ExtractedMedia {
  std::string digest;
  std::filesystem::path path;  // in the import's folder, named by the digest
};

// Copies and checks every media entry, used or not; the first bad one refuses the file.
[[nodiscard]] DesignResult<std::vector<ExtractedMedia>> extract_design_media(const OpenedDesignFile& file,
                                                               const std::filesystem::path& folder);

}  // namespace corvalith::store
