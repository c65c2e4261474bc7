/*
 * Writes a design, and optionally its alert design, with the media they use into one zip archive.
 * It first resolves each media reference to a file and its digest, then rewrites copies of the
 * designs to use those digests, and only then builds the manifest, which needs the finished file
 * list. The archive is written under a partial name, synced and renamed onto the target, so a
 * failure before the rename leaves an existing target as it was.
 */
#include "store/design/design_export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <map>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "core/design/checks/design_format.hpp"
#include "core/design/design_media.hpp"
#include "store/archive/zip_writer.hpp"
#include "store/design/design_file_error.hpp"
#include "store/durable/durable.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::store {

namespace {

// Uses the kind's JSON spelling, so the manifest says the same word as the design's own "kind";
// this relies on the kind being serialized as a string.
std::string kind_word(core::DesignKind kind) { return json::to_value(kind).get<std::string>(); }

}  // namespace

std::string_view design_media_extension(std::string_view mime) {
  if (mime == "image/png") return "png";
  if (mime == "image/jpeg") return "jpg";
  if (mime == "image/gif") return "gif";
  if (mime == "image/webp") return "webp";
  if (mime == "audio/wav") return "wav";
  if (mime == "audio/ogg") return "ogg";
  if (mime == "audio/mpeg") return "mp3";
  if (mime == "video/webm") return "webm";
  // Also the answer for "video/mp4" itself, which has no branch of its own.
  return "mp4";
}

StoreResult<DesignManifest> export_design(Database& db, const core::Design& design,
                                          const std::optional<core::Design>& alert_design,
                                          const std::filesystem::path& target, std::string_view app_version) {
  // The main design must stay first: the manifest takes its name and kind from the front, and it
  // becomes designs/1.json.
  std::vector<core::Design> designs{design};
  if (alert_design) designs.push_back(*alert_design);

  core::MediaRenames digests;  // reference -> digest
  std::map<std::string, FileEntry> files;
  std::map<std::string, std::filesystem::path> paths;  // entry name -> file, in byte order of the names
  for (const auto& d : designs) {
    for (const auto& ref : core::collect_design_files(d)) {
      // A reference used several times, or by both designs, is resolved only once.
      if (digests.contains(ref)) continue;
      CORVALITH_TRY(const auto row, get_media(db, ref));
      if (!row) continue;  // no such media: the reference stays as it is
      CORVALITH_TRY(const auto file, read_media_file(row->second));
      if (!file) continue;  // not a usable picture, sound or video
      // The type comes from the content, not from the media row, so a GIF recorded as image/png is
      // still exported with the extension gif.
      const auto sniffed = sniff_media_type(file->content);
      const std::string mime(sniffed->second);
      // Named by content: two references to identical bytes get the same entry, so the archive
      // carries those bytes once while both references are renamed to that digest.
      const std::string entry = fmt::format("media/{}.{}", file->sha256, design_media_extension(mime));
      digests.emplace(ref, file->sha256);
      files[entry] = FileEntry{file->sha256, file->content.size(), mime};
      paths[entry] = row->second;
    }
  }

  for (auto& d : designs) {
    core::rename_design_media(d, digests);
    d.built_in = false;
    d.branded = false;
    // Computed from the rewritten design, in place of whatever schema number the caller's copy
    // had.
    d.schema = core::design_format_version(d);
    if (auto* theme = std::get_if<core::ThemeContent>(&d.content); theme && theme->alert_design) {
      // Compares with the ids of the designs in this file, so an alert design passed in with
      // another id doesn't count as carried.
      const bool carried = std::any_of(designs.begin(), designs.end(),
                                       [&](const core::Design& other) { return other.id == *theme->alert_design; });
      if (!carried) theme->alert_design.reset();  // a theme never names an alert design the file lacks
    }
  }

  // Built after the loops above because it takes over the files map; the copies' count and names
  // are final by now.
  DesignManifest manifest{std::string(kDesignFileFormat),
                          kDesignFileVersion,
                          std::string(app_version),
                          base::now_unix_ms(),
                          designs.front().name,
                          kind_word(core::design_kind(designs.front())),
                          designs.size(),
                          std::move(files)};

  const std::filesystem::path partial = partial_archive_path(target, "corvadesign");
  {
    // Creates or empties the partial file before the zip writer gets it, so that a folder that is
    // missing or can't be written is reported with the system's own error number.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(StoreError::file({errno, std::system_category()}));
    ::close(fd);
  }
  auto writer = ZipWriter::create(partial);
  if (!writer) return std::unexpected(design_write_error(writer.error()));
  if (auto a = writer->add_bytes("manifest.json", json::to_pretty_text(manifest), ZipCompression::Deflate); !a) {
    return std::unexpected(design_write_error(a.error()));
  }
  for (std::size_t i = 0; i < designs.size(); ++i) {
    // Numbered from 1: the main design is designs/1.json and the alert design, if given,
    // designs/2.json.
    if (auto a = writer->add_bytes(fmt::format("designs/{}.json", i + 1), json::to_pretty_text(designs[i]),
                                   ZipCompression::Deflate);
        !a) {
      return std::unexpected(design_write_error(a.error()));
    }
  }
  // Read again while the archive is written, so no media sits in memory.
  for (const auto& [entry, path] : paths) {
    // Stored uncompressed, unlike the JSON entries; paths is an ordered map, so the media follow
    // in byte order of their names.
    if (auto a = writer->add_file(entry, path, ZipCompression::Store); !a) {
      return std::unexpected(design_write_error(a.error()));
    }
  }
  if (auto done = writer->finish(); !done) return std::unexpected(design_write_error(done.error()));
  // Synced before the rename, so that the target name doesn't come to stand for content that
  // hasn't reached the disk.
  if (auto ec = sync_file(partial)) return std::unexpected(StoreError::file(ec));
  if (auto moved = rename_with_retry(partial, target); !moved) return std::unexpected(StoreError::file(moved.error()));
  return manifest;
}

}  // namespace corvalith::store
